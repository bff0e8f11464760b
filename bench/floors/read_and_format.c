/* The floor of a table to delimited text: reads an xBase table block by block and writes each
 * record that is not deleted as one line, every value trimmed of blanks, enclosed in double quotes
 * (one inside doubled), a date as MM/DD/YYYY, separated by commas, ended by CR LF; with "utf8" the
 * Windows ANSI bytes are written in UTF-8.
 *
 *   read_and_format INPUT.DBF OUTPUT.TXT [utf8] */
#include "floor_io.h"

#include <string.h>

enum { QUOTE = '"' };

/* The value of one field at out, enclosed; where it ends. */
static unsigned char* put_value(unsigned char* out, const unsigned char* bytes, size_t size, char type, int utf8) {
    while (size > 0 && bytes[0] <= ' ') {
        ++bytes;
        --size;
    }
    while (size > 0 && bytes[size - 1] <= ' ')
        --size;
    *out++ = QUOTE;
    if (type == 'D' && size == 8) {
        memcpy(out, bytes + 4, 2);
        out[2] = '/';
        memcpy(out + 3, bytes + 6, 2);
        out[5] = '/';
        memcpy(out + 6, bytes, 4);
        out += 10;
    } else {
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = bytes[i];
            if (c == QUOTE) {
                *out++ = QUOTE;
                *out++ = QUOTE;
            } else if (utf8 && c >= 0x80) {
                const struct floor_utf8* character = &floor_utf8_of_ansi[c];
                memcpy(out, character->bytes, sizeof character->bytes);
                out += character->length;
            } else {
                *out++ = c;
            }
        }
    }
    *out++ = QUOTE;
    return out;
}

int main(int argc, char** argv) {
    if (argc < 3)
        floor_fail("usage", "read_and_format INPUT.DBF OUTPUT.TXT [utf8]");
    const int utf8 = argc > 3 && strcmp(argv[3], "utf8") == 0;
    floor_build_code_tables();
    struct floor_input input;
    struct floor_output output;
    struct floor_table table;
    floor_open_table(&input, &table, argv[1]);
    floor_open_output(&output, argv[2]);
    /* A line's most bytes: each byte three in UTF-8 or doubled, two quotes and a separator a value. */
    const size_t most = 3 * (size_t)table.record_length + 3 * (size_t)table.field_count + 2;
    for (const unsigned char* bytes; (bytes = floor_next_record(&input, &table)) != NULL;) {
        unsigned char* out = floor_room(&output, most);
        unsigned char* const start = out;
        for (unsigned i = 0; i < table.field_count; ++i) {
            const struct floor_field* field = &table.fields[i];
            if (i > 0)
                *out++ = ',';
            out = put_value(out, bytes + field->offset, field->width, field->type, utf8);
        }
        *out++ = '\r';
        *out++ = '\n';
        output.length += (size_t)(out - start);
    }
    floor_close_output(&output);
    return 0;
}
