/* What the three floor programs share: a file read block by block, a file written through one
 * buffer, the xBase header of the benchmark's tables, and Windows ANSI (code page 1252) to and from
 * UTF-8. Plain C, no library beyond the C library: the floors are what a small program written for
 * the one job costs on this machine, the bound the transfers are measured against. */
#ifndef FLOOR_IO_H
#define FLOOR_IO_H

#include <stddef.h>
#include <stdint.h>

enum { FLOOR_BLOCK = 128 * 1024, FLOOR_MAX_FIELDS = 64 };

/* A file read from its start, block by block: the bytes at hand are data[at..length). */
struct floor_input {
    int descriptor;
    unsigned char* data;
    size_t at;
    size_t length;
    size_t room;
    uint32_t records; /* read so far of a table */
};

/* Opens name; exits with a message when it cannot. */
void floor_open_input(struct floor_input* input, const char* name);
/* Keeps the bytes not taken yet, then reads more after them; the number of bytes at hand (0 at the
 * end of the file). One byte of room stays past them. */
size_t floor_refill(struct floor_input* input);
/* Back to the start of the file. */
void floor_rewind(struct floor_input* input);

/* A file written through one buffer. */
struct floor_output {
    int descriptor;
    unsigned char* data;
    size_t length;
};

/* Creates or empties name; exits when it cannot. */
void floor_open_output(struct floor_output* output, const char* name);
/* Room for at least size more bytes at data + length, writing out what waits when there is not. */
unsigned char* floor_room(struct floor_output* output, size_t size);
void floor_flush(struct floor_output* output);
void floor_close_output(struct floor_output* output);
/* Writes size bytes at offset, bypassing the buffer (a header after the records). */
void floor_write_at(struct floor_output* output, const void* bytes, size_t size, long offset);

struct floor_field {
    char name[11];
    char type;
    unsigned width;
    unsigned decimals;
    unsigned offset; /* in the record, after its deleted mark */
};

struct floor_table {
    unsigned char header[32];
    unsigned header_length;
    unsigned record_length;
    uint32_t count;
    unsigned field_count;
    struct floor_field fields[FLOOR_MAX_FIELDS];
};

/* Reads the header and the field descriptors from the input's start; exits when they do not read. */
void floor_read_table(struct floor_input* input, struct floor_table* table);
/* Opens the table and reads its header, the input at its first record. */
void floor_open_table(struct floor_input* input, struct floor_table* table, const char* name);
/* The next record of the table's count that is not deleted, as stored; NULL after the last. */
const unsigned char* floor_next_record(struct floor_input* input, const struct floor_table* table);
/* Creates the output table, room kept for its header at its start. */
void floor_start_table(struct floor_output* output, const struct floor_table* table, const char* name);
/* Ends the table's records with the end mark and writes its header over the room kept: the record
 * count and today's date, the descriptors, the end of the header. */
void floor_end_table(struct floor_output* output, const struct floor_table* table);

/* Each byte of Windows ANSI in UTF-8: its length (1 to 3) and bytes; an undefined byte is "?". */
struct floor_utf8 {
    unsigned char length;
    unsigned char bytes[3];
};
extern struct floor_utf8 floor_utf8_of_ansi[256];
/* Fills floor_utf8_of_ansi and the way back. */
void floor_build_code_tables(void);
/* The Windows ANSI byte of a character, "?" for one it lacks. */
unsigned char floor_ansi_of(uint32_t character);

/* Prints the message and exits with 1. */
void floor_fail(const char* what, const char* name);

#endif
