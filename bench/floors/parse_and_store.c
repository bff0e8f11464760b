/* The floor of a delimited text to a table: reads a text of comma-separated values, each plain or
 * enclosed in double quotes (one inside doubled), one record a line, and writes each record into an
 * xBase table marked Windows ANSI: "typed" appends to the table OUTPUT already is (its fields
 * numeric, character, date as MM/DD/YYYY, logical), "new" reads the text once more first to measure
 * the values and makes a table of character fields as wide as its longest. With "utf8" the text is
 * read as UTF-8 and its values stored in Windows ANSI, "?" for a character that has none.
 *
 *   parse_and_store INPUT.TXT OUTPUT.DBF ansi|utf8 new|typed */
#include "floor_io.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { QUOTE = '"', SEPARATOR = ',', ANSI_MARK = 0x03, DBASE3 = 0x03, LONGEST_VALUE = 4096 };

/* One value read: its Windows ANSI bytes (the rest of a longer one left out), or only their number
 * when counting. */
struct value {
    unsigned char bytes[LONGEST_VALUE];
    size_t size;
    int counting;
};

/* The byte of the UTF-8 character at *at (before end) in Windows ANSI, *at past it. */
static unsigned char decode(const unsigned char** at, const unsigned char* end) {
    const unsigned char* p = *at;
    const unsigned lead = p[0];
    size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    if ((size_t)(end - p) < length)
        length = 1;
    uint32_t character = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *at = p + 1;
            return '?';
        }
        character = character << 6 | (p[i] & 0x3Fu);
    }
    *at = p + length;
    return length == 1 && lead >= 0x80 ? '?' : floor_ansi_of(character);
}

static void keep(struct value* value, const unsigned char* from, const unsigned char* to, int utf8) {
    if (value->counting) {
        if (!utf8) {
            value->size += (size_t)(to - from);
            return;
        }
        for (; from < to; ++value->size) {
            if (*from < 0x80)
                ++from;
            else
                decode(&from, to);
        }
        return;
    }
    while (from < to && value->size < sizeof value->bytes) {
        if (*from < 0x80 || !utf8)
            value->bytes[value->size++] = *from++;
        else
            value->bytes[value->size++] = decode(&from, to);
    }
}

/* Reads the record at the input's read position into values (count of them, the rest of the line's
 * left out); the number read, 0 at the end of the text. */
static size_t read_record(struct floor_input* input, struct value* values, size_t count, int utf8) {
    /* A record is one line: the line whole in the bytes at hand first. */
    for (;;) {
        const unsigned char* start = input->data + input->at;
        const unsigned char* line_end = memchr(start, '\n', input->length - input->at);
        if (line_end != NULL)
            break;
        const size_t before = input->length - input->at;
        if (floor_refill(input) - input->at == before) {
            if (before == 0)
                return 0;
            input->data[input->length] = '\n';
            break;
        }
    }
    const unsigned char* at = input->data + input->at;
    size_t read = 0;
    static struct value ignored = {.counting = 1};
    for (;;) {
        struct value* value = read < count ? &values[read] : &ignored;
        value->size = 0;
        if (*at == QUOTE) {
            ++at;
            for (;;) {
                const unsigned char* close = memchr(at, QUOTE, (size_t)(input->data + input->length - at));
                if (close == NULL)
                    close = input->data + input->length;
                keep(value, at, close, utf8);
                at = close + 1;
                if (close == input->data + input->length || *at != QUOTE)
                    break;
                keep(value, at, at + 1, utf8);
                ++at;
            }
        } else {
            const unsigned char* stop = at;
            while (*stop != SEPARATOR && *stop != '\r' && *stop != '\n')
                ++stop;
            keep(value, at, stop, utf8);
            at = stop;
        }
        ++read;
        if (*at != SEPARATOR)
            break;
        ++at;
    }
    while (*at == '\r')
        ++at;
    if (*at == '\n')
        ++at;
    input->at = (size_t)(at - input->data);
    return read;
}

/* The value stored in the field at out, as the field's type stores it. */
static void store(unsigned char* out, const struct floor_field* field, const struct value* value) {
    const size_t width = field->width;
    size_t size = value->size < width ? value->size : width;
    switch (field->type) {
    case 'N':
        memset(out, ' ', width - size);
        memcpy(out + width - size, value->bytes, size);
        break;
    case 'D':
        if (value->size == 10 && value->bytes[2] == '/' && value->bytes[5] == '/') {
            memcpy(out, value->bytes + 6, 4);
            memcpy(out + 4, value->bytes, 2);
            memcpy(out + 6, value->bytes + 3, 2);
        } else {
            memset(out, ' ', width);
        }
        break;
    case 'L': *out = size > 0 && strchr("TtYy", value->bytes[0]) != NULL ? 'T' : 'F'; break;
    default:
        memcpy(out, value->bytes, size);
        memset(out + size, ' ', width - size);
        break;
    }
}

/* The fields of a new table: as many as the first record has values, each as wide as its longest
 * value in Windows ANSI, where each character is one byte. */
static void measure(struct floor_input* input, struct floor_table* table, struct value* values, int utf8) {
    for (size_t i = 0; i < FLOOR_MAX_FIELDS; ++i)
        values[i].counting = 1;
    size_t count = read_record(input, values, FLOOR_MAX_FIELDS, utf8);
    if (count == 0)
        floor_fail("no record in", "input");
    table->field_count = (unsigned)count;
    unsigned widths[FLOOR_MAX_FIELDS] = {0};
    table->count = 0;
    do {
        for (size_t i = 0; i < table->field_count; ++i)
            if (values[i].size > widths[i])
                widths[i] = (unsigned)values[i].size;
        ++table->count;
    } while (read_record(input, values, table->field_count, utf8) > 0);
    unsigned offset = 1;
    for (unsigned i = 0; i < table->field_count; ++i) {
        struct floor_field* field = &table->fields[i];
        char name[32];
        snprintf(name, sizeof name, "FIELD_%u", i + 1);
        memset(field->name, 0, sizeof field->name);
        memcpy(field->name, name, strnlen(name, sizeof field->name - 1));
        field->type = 'C';
        field->width = widths[i] > 0 ? widths[i] : 1;
        field->decimals = 0;
        field->offset = offset;
        offset += field->width;
    }
    memset(table->header, 0, sizeof table->header);
    table->header[0] = DBASE3;
    table->header[29] = ANSI_MARK;
    table->record_length = offset;
    table->header_length = 32 + 32 * table->field_count + 1;
}

int main(int argc, char** argv) {
    if (argc < 5)
        floor_fail("usage", "parse_and_store INPUT.TXT OUTPUT.DBF ansi|utf8 new|typed");
    const int utf8 = strcmp(argv[3], "utf8") == 0;
    const int typed = strcmp(argv[4], "typed") == 0;
    floor_build_code_tables();
    struct value* values = calloc(FLOOR_MAX_FIELDS, sizeof(struct value));
    if (values == NULL)
        floor_fail("no memory", "");
    struct floor_input input;
    struct floor_table table;
    floor_open_input(&input, argv[1]);
    if (typed) {
        struct floor_input layout;
        floor_open_table(&layout, &table, argv[2]);
        table.count = 0;
    } else {
        measure(&input, &table, values, utf8);
        floor_rewind(&input);
        table.count = 0;
        for (size_t i = 0; i < FLOOR_MAX_FIELDS; ++i)
            values[i].counting = 0;
    }
    /* The header goes in last, over room kept for it, once the records are counted. */
    struct floor_output output;
    floor_start_table(&output, &table, argv[2]);
    unsigned char* const record = malloc(table.record_length);
    if (record == NULL)
        floor_fail("no memory", "");
    size_t count;
    while ((count = read_record(&input, values, table.field_count, utf8)) > 0) {
        record[0] = ' ';
        for (unsigned i = 0; i < table.field_count; ++i) {
            static const struct value empty;
            store(record + table.fields[i].offset, &table.fields[i], i < count ? &values[i] : &empty);
        }
        memcpy(floor_room(&output, table.record_length), record, table.record_length);
        output.length += table.record_length;
        ++table.count;
    }
    floor_end_table(&output, &table);
    return 0;
}
