#include "raskovel/raw_file.h"

#include "common/messages.h"
#include "raskovel/converter_texts.h"

RawFile::RawFile(const std::string& fileName, RawFileMode mode) : fileName_(fileName) {
    OFSTRUCT record;
    handle_ = OpenFile(fileName.c_str(), &record, mode == RawFileMode::Read ? OF_READ : OF_CREATE | OF_WRITE);
    if (handle_ == HFILE_ERROR) {
        dosErrorMessage(0, &record);
        return;
    }
    if (mode == RawFileMode::Read) {
        const std::int64_t end = _llseek(handle_, 0, 2);
        length_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        _llseek(handle_, 0, 0);
    }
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

bool RawFile::write(const void* data, std::size_t count) {
    if (count == 0) {
        return !openFailed();
    }
    return !openFailed() && _lwrite(handle_, data, static_cast<UINT>(count)) == count;
}
