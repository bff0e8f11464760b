#include "raskovel/raw_file.h"

#include "common/messages.h"
#include "raskovel/converter_texts.h"

RawFile::RawFile(const std::string& fileName) : fileName_(fileName) {
    OFSTRUCT record;
    handle_ = OpenFile(fileName.c_str(), &record, OF_READ);
    if (handle_ == HFILE_ERROR) {
        dosErrorMessage(0, &record);
        return;
    }
    const std::int64_t end = _llseek(handle_, 0, 2);
    length_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    _llseek(handle_, 0, 0);
}

RawFile::~RawFile() {
    if (handle_ != HFILE_ERROR) {
        _lclose(handle_);
    }
}

bool RawFile::readAll(std::vector<std::uint8_t>& buffer) {
    buffer.assign(length_, 0);
    std::size_t done = 0;
    while (!openFailed() && done < buffer.size()) {
        const UINT got = _lread(handle_, buffer.data() + done, static_cast<UINT>(buffer.size() - done));
        if (got == static_cast<UINT>(-1) || got == 0) {
            break;
        }
        done += got;
    }
    if (openFailed() || done < buffer.size()) {
        buffer.clear();
        showConverterMessage(kTextCannotRead, fileName_);
        return false;
    }
    return true;
}
