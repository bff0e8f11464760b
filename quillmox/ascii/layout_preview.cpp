/*
 * Copies the start of a text into a scratch folder and reads its first records through an
 * AsciiTable into a grid of cells, some of them marked. A PreviewFolder must outlive the use of
 * the path previewCopy returns, since its destructor removes the folder. readPreview takes that
 * path, puts any fixed fields beside it before it opens the table, and gathers the notes of one
 * record at a time for cellsOf to turn into marks. showInUtf8 comes last, on the finished grid.
 */
#include "quillmox/ascii/layout_preview.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/path/path_name.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/ascii/code_page_converter.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/driver/value_notes.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

constexpr const char* kScratchTemplate = "quillmox-preview.XXXXXX";
constexpr const char* kCopyName = "preview.txt";

// The kinds a record's reading noted, gathered while it is read.
void gather(void* kinds, std::int32_t kind) { static_cast<std::set<std::int32_t>*>(kinds)->insert(kind); }

std::string columnName(std::size_t place) {
    char name[32];
    // The longest 64-bit place has 20 digits, so "FIELD_", the digits and the closing null take 27
    // of the 32 bytes.
    std::snprintf(name, sizeof name, kPreviewColumnFormat, place);
    return name;
}

// The record's cells, marked as the kinds its reading noted say.
std::vector<GridCell> cellsOf(AsciiTable& table, const std::set<std::int32_t>& noted) {
    std::vector<GridCell> cells;
    for (const std::string_view text : *table.recordTexts())
        cells.push_back({std::string(text), false});
    // The marking of the last cell below needs at least one cell.
    if (cells.empty())
        return cells;
    if (noted.count(kValueCharacterLacking) != 0) {
        // The note tells of the record, not of a cell, so the cells concerned are found by the
        // character in their text.
        for (GridCell& cell : cells)
            cell.marked = cell.text.find(kLackingCharacter) != std::string::npos;
    }
    if (noted.count(kValueExtraValues) != 0 || noted.count(kValueUnclosed) != 0)
        cells.back().marked = true;
    return cells;
}

}  // namespace

PreviewFolder::~PreviewFolder() {
    if (!path_.empty())
        removeTree(path_);
}

std::string PreviewFolder::file(const std::string& name) {
    if (path_.empty()) {
        std::string pattern = joinPath(temporaryFolder(), kScratchTemplate);
        if (!makeUniqueFolder(pattern))
            return {};
        // Set only once the folder exists: after a failure the next call tries again, and the
        // destructor has nothing to remove.
        path_ = pattern;
    }
    return joinPath(path_, name);
}

std::string previewCopy(const char* fileName, PreviewFolder& folder) {
    std::string copy = folder.file(kCopyName);
    if (copy.empty())
        return {};
    if (pathExists(copy))
        return copy;
    const int from = openDescriptor(fileName, O_RDONLY, FileKind::regular);
    if (from < 0)
        return {};
    std::string start(kPreviewBytes, '\0');
    const std::int64_t got = readAllAt(from, start.data(), start.size(), 0);
    closeDescriptor(from);
    if (got <= 0)
        return {};
    start.resize(static_cast<std::size_t>(got));
    // A text longer than the copy ends it at its last whole line.
    if (got == static_cast<std::int64_t>(kPreviewBytes)) {
        // With 262144 bytes read and the last line feed at offset 262100, 262101 bytes stay.
        // Without a line feed the whole piece is kept.
        const std::size_t end = start.rfind('\n');
        if (end != std::string::npos)
            start.resize(end + 1);
    }
    // O_EXCL makes the open fail if a file of that name has appeared since the check above, so it
    // is not overwritten.
    const int to = openDescriptor(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    if (to < 0)
        return {};
    const bool written = writeAllAt(to, start.data(), start.size(), 0);
    closeDescriptor(to);
    return written ? copy : std::string();
}

GridContent readPreview(const std::string& path, const AsciiOptions& layout,
                        const std::vector<StructureLine>& fixedFields, std::int32_t valueCodePage) {
    GridContent grid;
    if (layout.layout == kLayoutFixedLength) {
        const std::string structure = sideFileName(path.c_str(), kStructureFileExtension);
        // The folder serves several layouts in turn, so fields written for an earlier one must not
        // remain when fixedFields is empty.
        removePath(structure.c_str());
        if (!fixedFields.empty() && !writeStructureFile(path.c_str(), fixedFields))
            return grid;
    }
    const PrivateFieldCounters counters;
    AsciiTable table(path.c_str(), layout, AsciiTable::Access::readOnly);
    table.useValueCodePage(valueCodePage);
    for (bool field = table.firstField(); field; field = table.nextField())
        grid.columns.emplace_back(table.fieldName());
    // Names the text does not give are by place, whichever names a table of the run would get.
    if (layout.layout == kLayoutDelimited && layout.firstLineNames == 0) {
        for (std::size_t i = 0; i < grid.columns.size(); ++i)
            grid.columns[i] = columnName(i + 1);
    }
    std::set<std::int32_t> noted;
    {
        const ValueNoteScope notes(gather, &noted);
        if (!table.firstRecord())
            return grid;
    }
    for (;;) {
        grid.rows.push_back(cellsOf(table, noted));
        if (grid.rows.size() == kPreviewRecords)
            break;
        // Without this, the marks of one record would carry over to the next.
        noted.clear();
        const ValueNoteScope notes(gather, &noted);
        if (!table.nextRecord())
            break;
    }
    return grid;
}

// Texts are converted in place, so a second call would read UTF-8 as codePage.
void showInUtf8(GridContent& grid, std::int32_t codePage) {
    CodePageConverter converter;
    converter.convertBetween(codePage, kCodePageUtf8);
    std::string scratch;
    for (std::string& column : grid.columns)
        converter.convert(column, scratch);
    for (std::vector<GridCell>& row : grid.rows) {
        for (GridCell& cell : row)
            converter.convert(cell.text, scratch);
    }
}
