/* The floor of a table to a new table: reads an xBase table block by block and writes every record
 * that is not deleted, as it is stored, into a new table of the same fields, its header and end
 * mark after them.
 *
 *   copy_records INPUT.DBF OUTPUT.DBF */
#include "floor_io.h"

#include <string.h>

int main(int argc, char** argv) {
    if (argc < 3)
        floor_fail("usage", "copy_records INPUT.DBF OUTPUT.DBF");
    struct floor_input input;
    struct floor_output output;
    struct floor_table table;
    floor_open_table(&input, &table, argv[1]);
    floor_start_table(&output, &table, argv[2]);
    uint32_t written = 0;
    for (const unsigned char* bytes; (bytes = floor_next_record(&input, &table)) != NULL; ++written) {
        memcpy(floor_room(&output, table.record_length), bytes, table.record_length);
        output.length += table.record_length;
    }
    table.count = written;
    floor_end_table(&output, &table);
    return 0;
}
