// The converter against iconv itself, text by text: the tables it builds must give what a call of
// iconv over the whole text gives, malformed UTF-8, undefined bytes and lacking characters
// included.
#include "quillmox/ascii/code_page_converter.h"

#include "contract/driver_contract.h"
#include "quillmox/ascii/ascii_options.h"
#include "tests/quillmox/ascii/noted_values.h"
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

namespace {

struct Converted {
    std::string text;
    bool lacking = false;
    bool operator==(const Converted&) const = default;
};

void PrintTo(const Converted& converted, std::ostream* out) {
    *out << testing::PrintToString(converted.text) << (converted.lacking ? " (lacking noted)" : "");
}

// The text as one call of iconv over it converts it, a "?" for each refused character: what the
// converter did before it had tables.
Converted byIconv(std::int32_t from, std::int32_t to, const std::string& text) {
    if (from == to || asciiPrefix(text) == text.size())
        return {text, false};
    iconv_t cd = iconv_open(iconvName(to).c_str(), iconvName(from).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {text, false};
    Converted result;
    std::string in = text;
    char* input = in.data();
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
        char room[64];
        char* output = room;
        std::size_t outLeft = sizeof room;
        const std::size_t done = iconv(cd, &input, &inLeft, &output, &outLeft);
        result.text.append(room, sizeof room - outLeft);
        if (done != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        const std::size_t skipped = from == kCodePageUtf8 ? utf8CharacterBytes(std::string_view(input, inLeft)) : 1;
        input += skipped;
        inLeft -= skipped;
        result.text += '?';
        result.lacking = true;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return result;
}

Converted byConverter(CodePageConverter& converter, const std::string& text) {
    NotedValues notes;
    Converted result{text, false};
    std::string scratch;
    converter.convert(result.text, scratch);
    const std::vector<std::int32_t> noted = notes.take();
    result.lacking = !noted.empty();
    EXPECT_TRUE(noted.empty() || noted == std::vector<std::int32_t>{kValueCharacterLacking});
    return result;
}

// UTF-8 of a character number as its bytes would be, without asking whether it is a character.
std::string utf8Bytes(std::uint32_t c, int length) {
    std::string out;
    switch (length) {
    case 1: out += static_cast<char>(c); break;
    case 2: out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))}; break;
    case 3:
        out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
        break;
    default:
        out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// A text of the kinds of bytes a value may hold: ASCII runs, any byte, characters of every length
// in UTF-8 (those of the common code pages most), their overlong forms and surrogates, and cut or
// stray pieces of them.
std::string randomText(std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> pieces(1, 12);
    std::string text;
    for (int piece = pieces(random); piece > 0; --piece) {
        switch (kind(random)) {
        case 0: text += "Plain text "; break;
        case 1: text += static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(random)); break;
        case 2: text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0x80, 0x7FF)(random), 2); break;
        case 3: text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0x800, 0xFFFF)(random), 3); break;
        case 4: text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0x10000, 0x13FFFF)(random), 4); break;
        case 5:
            text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0, 0x7FF)(random), 3);
            break;  // overlong
        case 6: text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0xD800, 0xDFFF)(random), 3); break;
        case 7:
            text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0x800, 0xFFFF)(random), 3).substr(0, 2);
            break;
        case 8: {
            // Characters Windows ANSI, DOS and Cyrillic hold beyond Latin-1.
            static const std::uint32_t common[] = {0x20AC, 0x201A, 0x0192, 0x2026, 0x2122,
                                                   0x2500, 0x2591, 0x0131, 0x0416, 0x0160};
            const std::uint32_t c =
                common[std::uniform_int_distribution<std::size_t>(0, std::size(common) - 1)(random)];
            text += utf8Bytes(c, c < 0x800 ? 2 : 3);
            break;
        }
        default: text += utf8Bytes(std::uniform_int_distribution<std::uint32_t>(0xA0, 0xFF)(random), 2); break;
        }
    }
    return text;
}

// Code pages with tables, one whose decoder holds letters back (1255), a multi-byte one (932) and
// UTF-8, each pair both ways.
const std::int32_t kCodePages[] = {1252, 850, 437, 1251, 1253, 10000, 28591, 1255, 932, kCodePageUtf8};

TEST(CodePageConverterTest, ConvertsEveryTextAsIconvDoes) {
    std::mt19937 random(testSeed());
    std::vector<std::string> texts;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        texts.push_back(std::string("a") + static_cast<char>(byte) + "b");
    for (const char* malformed : {"\xC0\x80", "\xC3", "x\xE2\x82", "\xED\xA0\x80z", "\xF4\x90\x80\x80", "\xF5\x80",
                                  "\xE0\x82\xA9", "\xF0\x80\x80\x80", "\x80\x80", "\xC3\xA9\xC3"})
        texts.emplace_back(malformed);
    for (int i = 0; i < 400; ++i)
        texts.push_back(randomText(random));
    for (std::int32_t from : kCodePages) {
        for (std::int32_t to : kCodePages) {
            CodePageConverter converter;
            converter.convertBetween(from, to);
            for (const std::string& text : texts)
                ASSERT_EQ(byConverter(converter, text), byIconv(from, to, text))
                    << from << " to " << to << ", text " << testing::PrintToString(text);
        }
    }
}

TEST(CodePageConverterTest, TablesOnlyForCodePagesIconvConvertsByteByByte) {
    for (std::int32_t codePage : {1252, 850, 437, 866, 1250, 1251, 1257, 10000, 28591})
        EXPECT_NE(CodePageTables::of(codePage), nullptr) << codePage;
    // UTF-8 and the multi-byte ones have none, nor do those whose decoder holds a letter for the
    // marks that may follow, nor one iconv lacks.
    for (std::int32_t codePage : {kCodePageUtf8, 932, 936, 949, 950, 1255, 1258, 99999})
        EXPECT_EQ(CodePageTables::of(codePage), nullptr) << codePage;
}

TEST(CodePageConverterTest, FindsTheFirstByteBeyondAscii) {
    // Every place in texts shorter and longer than the words they are looked at in.
    for (std::size_t size = 0; size <= 20; ++size) {
        EXPECT_EQ(asciiPrefix(std::string(size, 'a')), size);
        for (std::size_t high = 0; high < size; ++high) {
            std::string text(size, 'a');
            text[high] = '\x80';
            if (high + 1 < size)
                text[size - 1] = '\xFF';
            EXPECT_EQ(asciiPrefix(text), high) << size;
        }
    }
}

TEST(CodePageConverterTest, CountsUtf8CharactersAsTheyAreRead) {
    struct Case {
        std::string text;
        std::size_t characters;
    };
    const Case cases[] = {
        {"", 0},
        {"eight by", 8},
        {"long ASCII run, then M\xC3\xBCller", 27},
        {"\xE2\x82\xAC\xE2\x82\xAC and more ASCII after", 23},
        {"\xF0\x9F\x98\x80", 1},
        {"\xC3", 1},              // cut: one byte, one "?"
        {"\x80\x80\xC3\xA9", 3},  // stray continuations count one each
        {"\xE2\x82"
         "abcdefghij",
         12},  // a cut character before a run of ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text), c.characters) << testing::PrintToString(c.text);
        EXPECT_EQ(utf8Prefix(c.text, c.characters), c.text.size()) << testing::PrintToString(c.text);
    }
}

}  // namespace
