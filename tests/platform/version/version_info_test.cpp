/*
 * Checks how a library's version block is found and read, at two levels. The VersionInfo tests use
 * the public calls in the order they need, size, then data, then query, on test libraries and on
 * files that have no version. The ElfSectionReader tests run the section search on byte vectors,
 * built by makeElfImage or cut from a real library, through a reader that fails the test when
 * asked for bytes outside the image.
 */
#include "platform/version/version_info.h"

#include "platform/version/elf_section_reader.h"
#include "tests/platform/version/elf_image.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

const std::string kLibs = std::string(PLATFORM_TEST_ROOT) + "/libs";

// The file version of a library as (high MS, low MS, high LS, low LS), or empty without one.
std::vector<int> fileVersion(const std::string& path) {
    DWORD handle = 99;
    DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0)
        return {};
    // The extra element covers the remainder of the division: a size of 52 gives 52 / 8 + 1 = 7
    // elements, or 56 bytes.
    std::vector<std::uint64_t> data(size / 8 + 1);  // aligned, as an allocated block is
    // The markers -1 here and -2 below cannot be taken for a version, whose parts are 16-bit words
    // from 0 to 65535.
    if (!GetFileVersionInfo(path.c_str(), handle, size, data.data()))
        return {-1};
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValue(data.data(), "\\", &block, &length) || length != sizeof(VS_FIXEDFILEINFO))
        return {-2};
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
    EXPECT_EQ(fixed->dwSignature, kVersionSignature);
    return {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
            LOWORD(fixed->dwFileVersionLS)};
}

bool findIn(const std::vector<std::uint8_t>& image, std::vector<std::uint8_t>& content) {
    ByteReader read = [&](std::uint64_t offset, std::size_t length, void* out) {
        // The offset is compared first so that the subtraction cannot wrap below zero. ADD_FAILURE
        // does not leave the lambda, so the same condition is tested again to refuse the read.
        if (offset > image.size() || length > image.size() - offset)
            ADD_FAILURE() << "read outside the image";
        if (offset > image.size() || length > image.size() - offset)
            return false;
        memcpy(out, image.data() + offset, length);
        return true;
    };
    return readElfSection(read, image.size(), kVersionSectionName, content);
}

TEST(VersionInfo, LibrariesCarryTheVersionTheyDeclare) {
    EXPECT_EQ(fileVersion(kLibs + "/version_1623.so"), (std::vector<int>{1, 6, 2, 3}));
    EXPECT_EQ(fileVersion(kLibs + "/version_15.so"), (std::vector<int>{1, 5, 0, 0}));
    EXPECT_EQ(fileVersion(kLibs + "/version_26.so"), (std::vector<int>{2, 6, 0, 0}));
    EXPECT_EQ(fileVersion(kLibs + "/version_none.so"), std::vector<int>{});
}

TEST(VersionInfo, RegisteredNameIsFoundAsTheLoaderFindsIt) {
    // Names in DLL form, in upper or mixed case, must lead to the .so files in this folder:
    // VERSION_1623.DLL to version_1623.so.
    setenv("FERNWICK_LIBPATH", kLibs.c_str(), 1);
    EXPECT_EQ(fileVersion("VERSION_1623.DLL"), (std::vector<int>{1, 6, 2, 3}));
    EXPECT_EQ(fileVersion("Version_26.dll"), (std::vector<int>{2, 6, 0, 0}));
    EXPECT_EQ(fileVersion("MISSING.DLL"), std::vector<int>{});
    unsetenv("FERNWICK_LIBPATH");
}

TEST(VersionInfo, FilesWithoutAVersionGiveNone) {
    ScratchFolder folder;
    folder.write("text.so", "not an object at all");
    folder.write("empty.so", "");
    for (const std::string& path :
         {folder.file("text.so"), folder.file("empty.so"), folder.file("missing.so"), folder.path()})
        EXPECT_EQ(GetFileVersionInfoSize(path.c_str(), nullptr), 0u) << path;
    EXPECT_EQ(GetFileVersionInfoSize(nullptr, nullptr), 0u);
}

TEST(VersionInfo, QueryRefusesOtherBlocksAndShortBuffers) {
    const std::string path = kLibs + "/version_1623.so";
    DWORD size = GetFileVersionInfoSize(path.c_str(), nullptr);
    std::vector<std::uint64_t> data(size / 8 + 1);
    EXPECT_FALSE(GetFileVersionInfo(path.c_str(), 0, size - 1, data.data()));
    ASSERT_TRUE(GetFileVersionInfo(path.c_str(), 0, size, data.data()));
    void* block = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValue(data.data(), "\\StringFileInfo", &block, &length));
    // VerQueryValue is given no length, so it has to recognise a block by its content, and zeros
    // carry no signature.
    std::vector<std::uint64_t> zeros(data.size());
    EXPECT_FALSE(VerQueryValue(zeros.data(), "\\", &block, &length));
}

TEST(ElfSectionReader, FindsTheSectionInBothClasses) {
    const std::vector<std::uint8_t> content = {1, 2, 3, 4, 5};
    for (bool is64 : {false, true}) {
        ElfImage image = makeElfImage(is64, kVersionSectionName, content);
        std::vector<std::uint8_t> found;
        EXPECT_TRUE(findIn(image.bytes, found)) << is64;
        EXPECT_EQ(found, content);
        // The section name is the one input that changes, so a miss has to come from the name
        // comparison.
        ElfImage other = makeElfImage(is64, ".fernwick_versio", content);
        EXPECT_FALSE(findIn(other.bytes, found));
    }
}

TEST(ElfSectionReader, CorruptImagesGiveNoSection) {
    // Each entry overwrites one field of a sound image. A width of 4 changes just the low half of
    // an 8-byte offset or size, and the upper half stays 0. In the 32-bit image the content starts
    // at 52, and 52 + 0xFFFFFFF0 would wrap to 36 in 32-bit arithmetic, so a bounds check on such
    // a sum would let the bad size pass.
    struct Corruption {
        const char* what;
        std::size_t at64, at32, width;  // field offsets in the header, or in section 2's header when
        bool inSection;                 // inSection
        std::uint64_t value;
    } corruptions[] = {
        {"big-endian", 5, 5, 1, false, 2},
        {"unknown class", 4, 4, 1, false, 3},
        {"table beyond the end", 40, 32, 4, false, 0xFFFFFFF0},
        {"no table", 40, 32, 4, false, 0},
        {"huge section count", 60, 48, 2, false, 0xFFFE},
        {"short entries", 58, 46, 2, false, 8},
        {"name table index out of range", 62, 50, 2, false, 7},
        {"name beyond the name table", 0, 0, 4, true, 0x7FFFFFFF},
        {"content beyond the end", 24, 16, 4, true, 0xFFFFFFF0},
        {"content size beyond the end", 32, 20, 4, true, 0xFFFFFFF0},
        {"content without bytes", 4, 4, 4, true, 8},
    };
    for (bool is64 : {false, true}) {
        for (const Corruption& c : corruptions) {
            ElfImage image = makeElfImage(is64, kVersionSectionName, {9, 9, 9, 9});
            // Section 2 is the named one; in a 64-bit image its header lies 2 * 64 = 128 bytes
            // into the table.
            std::size_t at =
                (is64 ? c.at64 : c.at32) + (c.inSection ? image.sectionTableAt + 2 * image.sectionHeaderSize : 0);
            putLittle(image.bytes, at, c.value, c.width);
            std::vector<std::uint8_t> found;
            EXPECT_FALSE(findIn(image.bytes, found)) << c.what << (is64 ? " (64)" : " (32)");
        }
    }
}

TEST(ElfSectionReader, TruncatedLibraryIsReadOnlyWithinItsBytes) {
    std::vector<std::uint8_t> whole = readFileBytes(kLibs + "/version_1623.so");
    std::vector<std::uint8_t> found;
    // Shows that the section is there in the whole file, so the misses below are due to the cut.
    ASSERT_TRUE(findIn(whole, found));
    ASSERT_EQ(found.size(), sizeof(VS_FIXEDFILEINFO));
    // 15 ends inside the 16-byte ELF identification and 63 is one byte short of a 64-bit header,
    // while the last cut drops a single byte from the end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{15}, std::size_t{63}, whole.size() / 2, whole.size() - 1}) {
        std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(findIn(part, found)) << cut;  // the section table sits at the end of the file
    }
}

}  // namespace
