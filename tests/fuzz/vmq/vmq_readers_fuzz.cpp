// Feeds outside bytes to the driver's readers. The first byte chooses the reader: 0 a table (header,
// records, an update and an append), 1 a dBASE memo file, 2 a FoxPro memo file, 3 a key file (its key
// length and kind taken from its own header, so that the pages behind it are reached), 4 a compound
// index over a small table (its tags' expressions read, their trees checked against the records,
// made anew, added to and emptied).
#include "plugins/vmq/production_index.h"
#include "plugins/vmq/table_header.h"
#include "plugins/vmq/vmq_driver.h"
#include "plugins/vmq/vmq_format.h"
#include "quillmox/driver/driver_library.h"
#include "tests/support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The record count comes from the input and can be in the billions, so the reading stops here to
// keep one run short.
constexpr std::uint32_t kMaxRecordsRead = 64;
// Pages from the input can link back to each other; without a bound a walk over the keys might not
// end.
constexpr int kMaxKeySteps = 512;

// Owns what allocate() hands to the driver. The field list of ReadHeader lives here until table()
// clears it.
std::vector<std::unique_ptr<unsigned char[]>> blocks;
// Handed to the driver once, before the first input, and shared by all runs; memo() lends it a
// buffer and takes it back.
DriverContext context;

// The allocator ReadHeader is given. A kind and size for which allocationSize() yields 0 get a
// null pointer, and other blocks come zeroed.
void* allocate(std::int16_t kind, std::int16_t size) {
    const std::size_t bytes = allocationSize(kind, size);
    if (bytes == 0)
        return nullptr;
    blocks.push_back(std::make_unique<unsigned char[]>(bytes));
    std::memset(blocks.back().get(), 0, bytes);
    return blocks.back().get();
}

// The folder is made at the first call and kept for the process, so each input reuses the same few
// file names.
std::string scratch(const char* name) {
    static const ScratchFolder folder;
    return folder.file(name);
}

// Truncates first, so that no bytes of an earlier, longer input remain. A short write counts as a
// failure; on success the caller owns the descriptor and closes it.
int fileWith(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0 && size > 0 && ::pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) {
        ::close(file);
        return -1;
    }
    return file;
}

void table(const std::uint8_t* data, std::size_t size) {
    std::string path = scratch("t.dbf");
    int file = fileWith(path, data, size);
    if (file < 0)
        return;
    FieldNode* fields = nullptr;
    std::uint32_t length = 0, header = 0, count = 0;
    std::uint32_t present = 0;
    GetNumberofRecords(static_cast<std::int16_t>(file), &present);
    GetTableCodePage(static_cast<std::int16_t>(file), path.c_str());
    CheckTableChange(static_cast<std::int16_t>(file));
    char words[256];
    GetStatusText(0, words, sizeof words);
    // The calls above run before the header is read, so they meet files that ReadHeader refuses
    // too.
    if (ReadHeader(static_cast<std::int16_t>(file), path.c_str(), &fields, &length, &header, &count, allocate) == 0 &&
        fields != nullptr) {
        std::vector<char> buffer(length + 1, 0);
        std::int16_t deleted = 0;
        for (std::uint32_t n = 1; n <= count && n <= kMaxRecordsRead; ++n) {
            // ReadRecord takes the number by address; the copy keeps the loop's own counter out of
            // its reach.
            std::uint32_t number = n;
            if (ReadRecord(static_cast<std::int16_t>(file), &number, buffer.data(), &length, &header, &count,
                           &deleted) != 0)
                continue;
            // The fields form a ring, so the loop does its work before it compares; a test at the
            // top would end it at once.
            FieldNode* node = fields;
            do {
                FieldDescriptor* field = node->descriptor;
                std::vector<char> text(field->length + 1u, 0);
                // Offset and length stem from the input's header. Under AddressSanitizer this copy
                // also checks them: a field that reaches beyond the record's buffer stops the run.
                std::memcpy(text.data(), buffer.data() + node->offset, field->length);
                if (field->type != kFieldMemo) {
                    ProcessFieldRead(text.data(), static_cast<std::int16_t>(field->length), field->type);
                    ProcessFieldWrite(text.data(), static_cast<std::int16_t>(field->length), field->type);
                }
                node = node->next;
            } while (node != fields);
        }
        // Record 1 is the update and number 0 the append. DeleteRecord then gets number as the
        // append left it.
        std::uint32_t number = 1;
        WriteRecord(static_cast<std::int16_t>(file), &number, buffer.data(), &length, &header, &count, &deleted);
        number = 0;
        WriteRecord(static_cast<std::int16_t>(file), &number, buffer.data(), &length, &header, &count, &deleted);
        DeleteRecord(static_cast<std::int16_t>(file), &number, buffer.data(), &length, &header, &count, &deleted);
        // The table emptied in place, as the engine empties one: its header written again from the
        // fields read.
        if (::ftruncate(file, 0) == 0)
            WriteHeader(static_cast<std::int16_t>(file), path.c_str(), &fields, &length, &header, &count);
    }
    ::close(file);
    blocks.clear();
}

// The two kinds differ here only in the file's extension, which reaches the driver with the path.
void memo(const std::uint8_t* data, std::size_t size, bool fox) {
    std::string path = scratch(fox ? "m.fpt" : "m.dbt");
    int file = fileWith(path, data, size);
    if (file < 0)
        return;
    MemoFileReadHeader(static_cast<std::int16_t>(file), path.c_str());
    // The buffer grows for a memo longer than it, as the engine's does.
    struct Room {
        std::vector<char> text = std::vector<char>(kMemoTextSize, 0);
        static char* grow(void* owner, char* text, std::uint64_t length) {
            auto* room = static_cast<Room*>(owner);
            // Only the buffer in use may grow, and to 16 MiB at most, since the length comes from
            // the input; a null pointer refuses. The resize may move the text, so the new address
            // is returned.
            if (text != room->text.data() || length > (1u << 24))
                return nullptr;
            room->text.resize(static_cast<std::size_t>(length) + 1);
            return room->text.data();
        }
    } room;
    // A reference to the vector and not to its bytes, so text.data() is right even after grow()
    // has moved them.
    std::vector<char>& text = room.text;
    char reference[16];
    context.memoRoom = {Room::grow, &room};
    for (unsigned block = 0; block < 12; ++block) {
        // A reference is the block number in ten digits: block 7 gives "0000000007".
        std::snprintf(reference, sizeof reference, "%010u", block);
        ReadMemo(static_cast<std::int16_t>(file), text.data(), reference, 0);
        // The same block as a binary value: its length first, then its bytes.
        const std::int64_t length = ReadBinaryValue(static_cast<std::int16_t>(file), reference, 0, nullptr, 0);
        // The first call, without a buffer, only asks for the length. It is bounded before it
        // sizes an allocation, and zero or a negative result is passed over.
        if (length > 0 && length <= (1 << 24)) {
            std::vector<char> bytes(static_cast<std::size_t>(length));
            ReadBinaryValue(static_cast<std::int16_t>(file), reference, 0, bytes.data(), bytes.size());
        }
    }
    std::memcpy(text.data(), "fuzz", 5);
    std::snprintf(reference, sizeof reference, "0000000000");
    if (WriteMemo(static_cast<std::int16_t>(file), text.data(), reference, 0) == 0)
        ReadMemo(static_cast<std::int16_t>(file), text.data(), reference, 0);
    // room ends with this function, so the shared context must not keep its address.
    context.memoRoom = {};
    ::close(file);
}

void keys(const std::uint8_t* data, std::size_t size) {
    std::string path = scratch("k.key");
    int file = fileWith(path, data, size);
    if (file < 0)
        return;
    ::close(file);
    // Both values are read low byte first: 10 and 0 at offset 8 give a key length of 10. An input
    // too short to hold them falls back to length 8 and text keys.
    std::int16_t keyLength = size >= 10 ? static_cast<std::int16_t>(data[8] | data[9] << 8) : std::int16_t{8};
    std::int16_t keyKind = size >= 12 ? static_cast<std::int16_t>(data[10] | data[11] << 8) : kKeyText;
    std::int32_t handle = CreateIndex(path.c_str(), keyLength, keyKind, 1, 0);
    std::vector<char> key(512, 0);
    std::uint32_t record = 0;
    int steps = 0;
    for (bool on = FirstKey(handle, key.data(), &record) != 0; on && steps < kMaxKeySteps; ++steps)
        on = NextKey(handle, key.data(), &record) != 0;
    // steps runs on from the loop above. If that one ended after 10 steps, this one may take 1014;
    // if it used all 512, another 512 remain.
    for (bool on = LastKey(handle, key.data(), &record) != 0; on && steps < 2 * kMaxKeySteps; ++steps)
        on = PreviousKey(handle, key.data(), &record) != 0;
    std::memcpy(key.data(), "5", 2);
    SearchKey(handle, key.data(), &record);
    // 7919 shares no factor with 1000, so the 40 keys all differ and arrive out of order: 919,
    // 838, 757 and so on.
    for (std::uint32_t n = 1; n <= 40; ++n)
        AddKey(handle, std::to_string(n * 7919 % 1000).c_str(), n);
    // The loop added neither of the next two pairs: no n gives the key 7, and 919 went in with
    // record 1, not 2.
    RemoveKey(handle, "7", 1);
    SearchExactKey(handle, "919", 2);
    DeleteIndex(handle);
}

// A table of three records for the compound index's tags to be computed over.
struct SmallTable {
    vmq::TableLayout layout;
    std::string records;
    int file = -1;
    SmallTable() {
        const std::vector<unsigned char> header = vmq::newTableHeader(
            vmq::kDbase3, 0, {{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}, {"ACTIVE", 'L', 1}});
        vmq::layoutFromHeader(header.data(), header.size(), layout);
        // Each record has 28 bytes: the deletion mark, then 10, 8, 8 and 1 for the fields. The
        // second is marked deleted and has a blank date, and the third has a leap day and an
        // undecided logical value.
        records = " ANNA         12.5019930415T*BERT         -1.00        F CARL          0.0020240229?";
        std::string bytes(header.begin(), header.end());
        // The count is stored low byte first, so three records need just this byte.
        bytes[vmq::kCountOffset] = 3;
        // The records start where the header ends and take the place of the byte there, if there
        // is one.
        bytes.replace(layout.headerLength, 1, records);
        file = fileWith(scratch("c.dbf"), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
};

void compoundIndex(const std::uint8_t* data, std::size_t size) {
    // Built at the first input and kept, its descriptor open, for all later ones; only the index
    // file is written anew.
    static const SmallTable table;
    const std::string path = scratch("c.cdx");
    int file = fileWith(path, data, size);
    if (file < 0 || table.file < 0)
        return;
    vmq::ProductionIndex index;
    if (index.open(file, "c.cdx", table.layout, "c") == 0) {
        // The tags that do not agree with the three records are made anew before keys are added to
        // them.
        index.rebuild(index.staleTags(table.file, 3), table.file, 3, nullptr);
        vmq::ProductionIndex::RecordKeys keys;
        const vmq::RecordView record{&table.layout, reinterpret_cast<const unsigned char*>(table.records.data()), 4};
        // The first record's keys go in again under the numbers 4 to 39, so the trees fill with
        // equal keys that differ only in their record.
        for (std::uint32_t n = 4; n < 40 && index.keysOf(record, keys) == 0; ++n)
            index.add(keys, n);
        // Flushed once filled and once emptied, so that both states are written to the file.
        index.flush();
        index.empty();
        index.flush();
    }
    ::close(file);
}

}  // namespace

// libFuzzer calls this once before the first input; the readers are called only after the driver
// has its host.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AttachHost(driverHost(), &context);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The remainder lets every first byte choose a reader: 7 gives 2, the FoxPro memo file. The
    // reader gets the bytes behind it, which may be none.
    switch (data[0] % 5) {
    case 0: table(data + 1, size - 1); break;
    case 1: memo(data + 1, size - 1, false); break;
    case 2: memo(data + 1, size - 1, true); break;
    case 3: keys(data + 1, size - 1); break;
    default: compoundIndex(data + 1, size - 1); break;
    }
    return 0;
}
