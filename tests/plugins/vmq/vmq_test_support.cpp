#include "tests/plugins/vmq/vmq_test_support.h"

#include "quillmox/driver/driver_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

// Gives a fixed date, so tests can compare the date bytes of a new header exactly. C linkage keeps
// the symbol's name unmangled.
extern "C" std::int16_t K_GETDATE(std::uint8_t* year, std::uint8_t* month, std::uint8_t* day) {
    *year = kTestYear;
    *month = kTestMonth;
    *day = kTestDay;
    return 1;
}

namespace {

// T is taken from the slot, so the address gets the signature that the driver table declares. A
// missing symbol records a failure and loading goes on, so one run names all that are missing.
template <typename T>
void bind(void* library, T& slot, const char* name) {
    slot = reinterpret_cast<T>(dlsym(library, name));
    if (slot == nullptr)
        ADD_FAILURE() << "vmq.so lacks " << name;
}

VmqDriver loadDriver() {
    VmqDriver driver{};
    void* library = dlopen(VMQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        ADD_FAILURE() << "cannot load " << VMQ_LIBRARY_PATH << ": " << dlerror();
        std::abort();
    }
    const auto attach = reinterpret_cast<AttachHostFn>(dlsym(library, kAttachHostName));
    static DriverContext context;
    if (attach == nullptr || attach(driverHost(), &context) != 0)
        ADD_FAILURE() << "vmq.so does not take the host table";
#define VMQ_BIND(name) bind(library, driver.name, #name)
    VMQ_BIND(GetFileCaps);
    VMQ_BIND(GetNumberofRecords);
    VMQ_BIND(ReadHeader);
    VMQ_BIND(WriteHeader);
    VMQ_BIND(ReadRecord);
    VMQ_BIND(WriteRecord);
    VMQ_BIND(DeleteRecord);
    VMQ_BIND(UndeleteRecord);
    VMQ_BIND(ByteOffsetToRecordNumber);
    VMQ_BIND(RecordNumberToByteOffset);
    VMQ_BIND(ProcessFieldRead);
    VMQ_BIND(ProcessFieldWrite);
    VMQ_BIND(RemoveMemo);
    VMQ_BIND(ReadMemo);
    VMQ_BIND(WriteMemo);
    VMQ_BIND(MemoFileReadHeader);
    VMQ_BIND(MemoFileWriteHeader);
    VMQ_BIND(GetMemoFileName);
    VMQ_BIND(GetIndexFileName);
    VMQ_BIND(CreateIndex);
    VMQ_BIND(DeleteIndex);
    VMQ_BIND(ClearKeyFile);
    VMQ_BIND(GetKeyError);
    VMQ_BIND(SetKeyError);
    VMQ_BIND(SetKeyDupes);
    VMQ_BIND(AddKey);
    VMQ_BIND(RemoveKey);
    VMQ_BIND(SearchExactKey);
    VMQ_BIND(SearchKey);
    VMQ_BIND(FirstKey);
    VMQ_BIND(LastKey);
    VMQ_BIND(NextKey);
    VMQ_BIND(PreviousKey);
#undef VMQ_BIND
    return driver;
}

// Owns the blocks handed out by testAllocate until the process ends, so field lists stay valid
// after the table that uses them is gone. When the vector grows, only the owning pointers move,
// not the blocks they point to.
std::vector<std::unique_ptr<unsigned char[]>>& arena() {
    static std::vector<std::unique_ptr<unsigned char[]>> blocks;
    return blocks;
}

}  // namespace

const VmqDriver& vmq() {
    // Loaded at the first call and kept, so a failure to bind is reported in whichever test comes
    // first.
    static const VmqDriver driver = loadDriver();
    return driver;
}

// Serves create() directly and ReadHeader as its allocation callback. Blocks are zeroed, so
// members that nobody sets read as zero or null. A kind and size that give no bytes yield null.
void* testAllocate(std::int16_t kind, std::int16_t size) {
    const std::size_t bytes = allocationSize(kind, size);
    if (bytes == 0)
        return nullptr;
    arena().push_back(std::make_unique<unsigned char[]>(bytes));
    std::memset(arena().back().get(), 0, bytes);
    return arena().back().get();
}

// Builds a field list, has the driver write the header from it and then opens the table. The
// fields kept afterwards are therefore the ones the driver reports, with its own names, widths and
// offsets, not the shapes passed in.
std::int16_t TestTable::create(const std::vector<FieldShape>& shapes) {
    std::vector<FieldNode*> nodes;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const FieldShape& shape = shapes[i];
        auto* descriptor = static_cast<FieldDescriptor*>(testAllocate(kAllocateDescriptor, 0));
        auto* node = static_cast<FieldNode*>(testAllocate(kAllocateNode, 0));
        descriptor->name =
            static_cast<char*>(testAllocate(kAllocateBlock, static_cast<std::int16_t>(shape.name.size() + 1)));
        std::memcpy(descriptor->name, shape.name.c_str(), shape.name.size() + 1);
        // One zero byte, so the picture is an empty string and not a null pointer.
        descriptor->picture = static_cast<char*>(testAllocate(kAllocateBlock, 1));
        descriptor->number = static_cast<std::int32_t>(i + 1);
        descriptor->type = shape.type;
        descriptor->length = shape.length;
        descriptor->decimals = shape.decimals;
        descriptor->keyFlag = shape.keyFlag;
        node->descriptor = descriptor;
        nodes.push_back(node);
    }
    // Links the nodes into a ring in both directions. With three nodes, the last one's next is (2
    // + 1) % 3 = 0 and the first one's previous is (0 + 3 - 1) % 3 = 2; a single node points to
    // itself. Adding the size before subtracting keeps the unsigned index from wrapping at 0.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->next = nodes[(i + 1) % nodes.size()];
        nodes[i]->previous = nodes[(i + nodes.size() - 1) % nodes.size()];
    }
    FieldNode* list = nodes.empty() ? nullptr : nodes.front();
    // Emptied on opening, because WriteHeader refuses a file that has contents.
    int file = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::int16_t status =
        vmq().WriteHeader(static_cast<std::int16_t>(file), path_.c_str(), &list, &recordLength_, &header_, &count_);
    ::close(file);
    if (status != 0)
        return status;
    return open();
}

std::int16_t TestTable::open() {
    int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return kDosFileNotFound;
    fields_ = nullptr;
    std::int16_t status = vmq().ReadHeader(static_cast<std::int16_t>(file), path_.c_str(), &fields_, &recordLength_,
                                           &header_, &count_, testAllocate);
    ::close(file);
    // One byte more than the record, all zero. Opening therefore discards the record held so far,
    // and it does so even when the header could not be read.
    buffer_.assign(recordLength_ + 1, 0);
    return status;
}

std::string TestTable::memoPath() const {
    std::vector<char> name(kDriverNameBufferSize, 0);
    std::memcpy(name.data(), path_.c_str(), path_.size());
    // The driver turns the table's name into the memo file's name in place, so it gets a buffer of
    // the full name size and not the path itself.
    vmq().GetMemoFileName(name.data());
    return name.data();
}

FieldNode* TestTable::field(const std::string& name) const {
    FieldNode* node = fields_;
    // The list is a ring, so the end is reached when the walk is back at the first node. The test
    // stands at the bottom because the walk also starts there. Names must match exactly, including
    // case.
    do {
        if (node != nullptr && name == node->descriptor->name)
            return node;
        node = node == nullptr ? nullptr : node->next;
    } while (node != nullptr && node != fields_);
    // Records a failure and returns null; put, get and the memo methods then return without
    // touching the buffer.
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

std::vector<FieldDescriptor*> TestTable::descriptors() const {
    std::vector<FieldDescriptor*> list;
    FieldNode* node = fields_;
    do {
        if (node == nullptr)
            break;
        list.push_back(node->descriptor);
        node = node->next;
    } while (node != fields_);
    return list;
}

void TestTable::blank() {
    std::fill(buffer_.begin(), buffer_.end(), 0);
    // With number 0 the next write adds a record instead of replacing the one read before.
    number_ = 0;
}

// Converts the text in a scratch copy and then stores exactly the field's length, so the next
// field is not touched. Text longer than the field is cut, and the extra byte keeps the scratch
// copy terminated.
void TestTable::put(const std::string& name, const std::string& text) {
    FieldNode* node = field(name);
    if (node == nullptr)
        return;
    std::vector<char> scratch(node->descriptor->length + 1u, 0);
    std::memcpy(scratch.data(), text.data(), std::min<std::size_t>(text.size(), node->descriptor->length));
    vmq().ProcessFieldWrite(scratch.data(), static_cast<std::int16_t>(node->descriptor->length),
                            node->descriptor->type);
    std::memcpy(buffer_.data() + node->offset, scratch.data(), node->descriptor->length);
}

std::string TestTable::get(const std::string& name) const {
    FieldNode* node = field(name);
    if (node == nullptr)
        return "";
    std::vector<char> text(node->descriptor->length + 1u, 0);
    std::memcpy(text.data(), buffer_.data() + node->offset, node->descriptor->length);
    // A value that starts with a zero byte was never set and is returned as empty text without
    // asking the driver. The added byte in the copy ends a text that fills the whole field.
    if (text[0] != 0)
        vmq().ProcessFieldRead(text.data(), static_cast<std::int16_t>(node->descriptor->length),
                               node->descriptor->type);
    return text.data();
}

std::vector<std::string> TestTable::recordTexts() const {
    auto getTexts = reinterpret_cast<GetMeasuredRecordTextsFn>(driverSymbol(kGetMeasuredRecordTextsName));
    if (getTexts == nullptr)
        return {};
    std::uint32_t length = recordLength_;
    std::uint32_t header = header_;
    std::vector<char> block(recordLength_ + descriptors().size() * (kFieldTextSlack + 1) + 1);
    std::vector<std::uint32_t> lengths(descriptors().size());
    const std::uint32_t used =
        getTexts(buffer_.data(), &length, &header, block.data(), static_cast<std::uint32_t>(block.size()),
                 lengths.data(), static_cast<std::uint32_t>(lengths.size()));
    std::vector<std::string> texts;
    for (std::size_t i = 0, at = 0; used != 0 && i < lengths.size(); at += lengths[i++] + 1)
        texts.emplace_back(block.data() + at, lengths[i]);
    return texts;
}

std::vector<std::string> TestTable::recordTextViews() const {
    auto getViews = reinterpret_cast<GetRecordTextViewsFn>(driverSymbol(kGetRecordTextViewsName));
    if (getViews == nullptr)
        return {};
    std::uint32_t length = recordLength_;
    std::uint32_t header = header_;
    std::vector<char> block(recordLength_ + descriptors().size() * (kFieldTextSlack + 1) + 1);
    std::vector<const char*> starts(descriptors().size());
    std::vector<std::uint32_t> lengths(descriptors().size());
    std::vector<std::string> texts;
    if (getViews(buffer_.data(), &length, &header, block.data(), static_cast<std::uint32_t>(block.size()),
                 starts.data(), lengths.data(), static_cast<std::uint32_t>(lengths.size())) == 0)
        return texts;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        texts.emplace_back(starts[i], lengths[i]);
    return texts;
}

// Writes the memo to its file at once but puts only the reference into the buffer, so the record
// points to it after the next append or update. Each call starts from a reference of zeros, not
// from the one in the record.
void TestTable::putMemo(const std::string& name, const std::string& text) {
    FieldNode* node = field(name);
    if (node == nullptr)
        return;
    std::vector<char> memo(kMemoTextSize, 0);
    // Cut one short of the size, so a zero byte always ends the text.
    std::memcpy(memo.data(), text.data(), std::min<std::size_t>(text.size(), kMemoTextSize - 1));
    char reference[11] = "0000000000";
    int file = ::open(memoPath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0) << memoPath();
    ASSERT_EQ(vmq().WriteMemo(static_cast<std::int16_t>(file), memo.data(), reference, recordLength_), 0);
    ::close(file);
    // Ten characters only; the terminator would run into the next field.
    std::memcpy(buffer_.data() + node->offset, reference, 10);
}

std::string TestTable::getMemo(const std::string& name, std::int16_t* status) const {
    FieldNode* node = field(name);
    if (node == nullptr)
        return "";
    char reference[11] = {};
    std::memcpy(reference, buffer_.data() + node->offset, 10);
    std::vector<char> memo(kMemoTextSize, 0);
    int file = ::open(memoPath().c_str(), O_RDONLY | O_CLOEXEC);
    // If the memo file cannot be opened, the driver is called with -1 all the same, and its answer
    // becomes the status.
    std::int16_t result = vmq().ReadMemo(static_cast<std::int16_t>(file), memo.data(), reference, recordLength_);
    if (file >= 0)
        ::close(file);
    if (status != nullptr)
        *status = result;
    return memo.data();
}

// Reading, writing, deleting and undeleting share one signature. The members are passed by
// address, so the driver can update the number, count and deleted flag for the calls that follow.
// Without the file, the driver is not called and they stay as they were.
std::int16_t TestTable::recordCall(RecordFn function, int mode) {
    int file = ::open(path_.c_str(), mode | O_CLOEXEC);
    if (file < 0)
        return kDosFileNotFound;
    std::int16_t status = function(static_cast<std::int16_t>(file), &number_, buffer_.data(), &recordLength_, &header_,
                                   &count_, &deleted_);
    ::close(file);
    return status;
}

std::int16_t TestTable::append() {
    // Number 0 asks WriteRecord for a new record; afterwards the member holds the number the
    // driver gave it.
    number_ = 0;
    return recordCall(vmq().WriteRecord, O_RDWR);
}

// Rewrites the record whose number was left by the last read or append. After blank() that number
// is 0, and the same call adds a record.
std::int16_t TestTable::update() { return recordCall(vmq().WriteRecord, O_RDWR); }

std::int16_t TestTable::read(std::uint32_t number) {
    number_ = number;
    return recordCall(vmq().ReadRecord, O_RDONLY);
}

std::int16_t TestTable::markDeleted(bool deleted) {
    return recordCall(deleted ? vmq().DeleteRecord : vmq().UndeleteRecord, O_RDWR);
}

// Asks the driver about the file as it is now and leaves the count kept in the table object alone.
std::int16_t TestTable::recordCount(std::uint32_t& count) const {
    int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return kDosFileNotFound;
    std::int16_t status = vmq().GetNumberofRecords(static_cast<std::int16_t>(file), &count);
    ::close(file);
    return status;
}

// Empties the file first, so the records are lost and only the field list in memory survives.
// Opening the table afterwards takes over what the driver made of that list.
std::int16_t TestTable::rewriteHeader() {
    int file = ::open(path_.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (file < 0)
        return kDosFileNotFound;
    std::int16_t status =
        vmq().WriteHeader(static_cast<std::int16_t>(file), path_.c_str(), &fields_, &recordLength_, &header_, &count_);
    ::close(file);
    return status != 0 ? status : open();
}

// Opening a library that is already loaded only raises its use count, so this finds symbols in the
// same copy that vmq() uses. Null means the driver does not export the name.
void* driverSymbol(const char* name) { return dlsym(dlopen(VMQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL), name); }

// Gives empty text both when the driver has no such function and when it answers 0 for this
// status.
std::string driverWords(std::int16_t status) {
    auto words = reinterpret_cast<GetStatusTextFn>(driverSymbol(kGetStatusTextName));
    char text[512] = {};
    return words != nullptr && words(status, text, sizeof text) != 0 ? text : "";
}

std::int16_t checkTableChange(const std::string& path) {
    auto check = reinterpret_cast<CheckTableChangeFn>(driverSymbol(kCheckTableChangeName));
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::int16_t status = check(static_cast<std::int16_t>(file));
    ::close(file);
    return status;
}
