/*
 * Keeps one buffer per open file and builds xBase tables and code page conversion on top of it. On
 * the way in, floor_open_table parses the header and leaves the read position at the first record;
 * floor_next_record then hands out pointers into the buffer and calls floor_refill when less than
 * a record is left. On the way out, callers ask floor_room for space, fill it and raise length
 * themselves. floor_start_table reserves the header's bytes and floor_end_table fills them in once
 * the count is known, so the two calls enclose the records.
 */
#include "floor_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { OUTPUT_ROOM = 256 * 1024, DESCRIPTOR_SIZE = 32, HEADER_END = 0x0D, END_OF_FILE = 0x1A, DELETED = '*' };

/* Does not return, so callers use what they opened or allocated without a further check. Bytes
   still waiting in a floor_output are not written out. */
void floor_fail(const char* what, const char* name) {
    fprintf(stderr, "%s: %s\n", what, name);
    exit(1);
}

void floor_open_input(struct floor_input* input, const char* name) {
    input->descriptor = open(name, O_RDONLY);
    if (input->descriptor < 0)
        floor_fail("cannot open", name);
    /* Two blocks, so that a leftover shorter than one block and a full block read after it fit
       without growing. */
    input->room = (size_t)2 * FLOOR_BLOCK;
    input->data = malloc(input->room);
    if (input->data == NULL)
        floor_fail("no memory for", name);
    input->at = input->length = 0;
    input->records = 0;
}

/* Moves the leftover to the front and may reallocate, so pointers into data taken before the call
   no longer hold. Callers notice the end of the file by a count that did not grow. */
size_t floor_refill(struct floor_input* input) {
    const size_t kept = input->length - input->at;
    memmove(input->data, input->data + input->at, kept);
    input->at = 0;
    input->length = kept;
    /* The extra byte lets read_record put a line end at data[length] after an unfinished last
       line. With 131,071 bytes kept, 131,073 are free and the room suffices; with 131,072 kept it
       doubles. */
    if (input->room - kept < FLOOR_BLOCK + 1) {
        input->room *= 2;
        input->data = realloc(input->data, input->room);
        if (input->data == NULL)
            floor_fail("no memory", "");
    }
    const ssize_t got = read(input->descriptor, input->data + kept, FLOOR_BLOCK);
    if (got > 0)
        input->length += (size_t)got;
    return input->length;
}

void floor_rewind(struct floor_input* input) {
    lseek(input->descriptor, 0, SEEK_SET);
    /* Dropping the buffered bytes belongs to the seek: otherwise the next refill would put the
       file's start behind old leftovers. */
    input->at = input->length = 0;
}

void floor_open_output(struct floor_output* output, const char* name) {
    output->descriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output->descriptor < 0)
        floor_fail("cannot write", name);
    output->data = malloc(OUTPUT_ROOM);
    if (output->data == NULL)
        floor_fail("no memory for", name);
    output->length = 0;
}

void floor_flush(struct floor_output* output) {
    if (output->length > 0 && write(output->descriptor, output->data, output->length) != (ssize_t)output->length)
        floor_fail("cannot write", "output");
    output->length = 0;
}

/* Only makes room: the caller adds what it wrote to output->length, or the next call returns the
   same place. The buffer does not grow, so size must be at most OUTPUT_ROOM. With 262,100 bytes
   waiting and 100 asked for, the sum passes 262,144, so the buffer is flushed and its start
   returned. */
unsigned char* floor_room(struct floor_output* output, size_t size) {
    if (output->length + size > OUTPUT_ROOM)
        floor_flush(output);
    return output->data + output->length;
}

void floor_close_output(struct floor_output* output) {
    floor_flush(output);
    close(output->descriptor);
    free(output->data);
}

/* pwrite leaves the descriptor's file position alone, so buffered writes carry on where they were. */
void floor_write_at(struct floor_output* output, const void* bytes, size_t size, long offset) {
    if (pwrite(output->descriptor, bytes, size, offset) != (ssize_t)size)
        floor_fail("cannot write", "header");
}

static unsigned little16(const unsigned char* at) { return (unsigned)at[0] | (unsigned)at[1] << 8; }

void floor_read_table(struct floor_input* input, struct floor_table* table) {
    while (input->length < 32 + 2)
        if (floor_refill(input) == input->length && input->length < 32 + 2)
            floor_fail("no header in", "input");
    memcpy(table->header, input->data, sizeof table->header);
    table->count = (uint32_t)input->data[4] | (uint32_t)input->data[5] << 8 | (uint32_t)input->data[6] << 16 |
                   (uint32_t)input->data[7] << 24;
    table->header_length = little16(input->data + 8);
    table->record_length = little16(input->data + 10);
    /* Nothing has been taken yet, so at is still 0 and each refill keeps everything read:
       positions in data equal positions in the file until the header is parsed. */
    while (input->length < table->header_length) {
        const size_t before = input->length;
        if (floor_refill(input) == before)
            floor_fail("header cut short in", "input");
    }
    /* Byte 0 of a record is its deleted mark, so fields start at 1: widths of 8 and 30 give
       offsets 1 and 9, and the next field 39. */
    unsigned offset = 1;
    table->field_count = 0;
    for (unsigned at = 32; at + DESCRIPTOR_SIZE < table->header_length && input->data[at] != HEADER_END &&
                           table->field_count < FLOOR_MAX_FIELDS;
         at += DESCRIPTOR_SIZE) {
        struct floor_field* field = &table->fields[table->field_count++];
        memcpy(field->name, input->data + at, sizeof field->name);
        field->type = (char)input->data[at + 11];
        field->width = input->data[at + 16];
        field->decimals = input->data[at + 17];
        field->offset = offset;
        offset += field->width;
    }
    input->at = table->header_length;
}

/* Needs header_length bytes at out. The stored first 32 bytes go in before the date, count and
   lengths, which overwrite their own places; the rest, such as the code page mark, stays as
   table->header has it. */
static void put_header(const struct floor_table* table, unsigned char* out) {
    memset(out, 0, table->header_length);
    memcpy(out, table->header, sizeof table->header);
    const time_t now = time(NULL);
    struct tm today;
    localtime_r(&now, &today);
    out[1] = (unsigned char)today.tm_year; /* years since 1900 */
    out[2] = (unsigned char)(today.tm_mon + 1);
    out[3] = (unsigned char)today.tm_mday;
    for (unsigned i = 0; i < 4; ++i)
        out[4 + i] = (unsigned char)(table->count >> (8 * i));
    out[8] = (unsigned char)table->header_length;
    out[9] = (unsigned char)(table->header_length >> 8);
    out[10] = (unsigned char)table->record_length;
    out[11] = (unsigned char)(table->record_length >> 8);
    for (unsigned i = 0; i < table->field_count; ++i) {
        unsigned char* descriptor = out + 32 + (size_t)DESCRIPTOR_SIZE * i;
        const struct floor_field* field = &table->fields[i];
        memcpy(descriptor, field->name, sizeof field->name);
        descriptor[11] = (unsigned char)field->type;
        descriptor[16] = (unsigned char)field->width;
        descriptor[17] = (unsigned char)field->decimals;
    }
    out[32 + DESCRIPTOR_SIZE * table->field_count] = HEADER_END;
}

void floor_open_table(struct floor_input* input, struct floor_table* table, const char* name) {
    floor_open_input(input, name);
    floor_read_table(input, table);
}

/* The pointer lies in the input's buffer and holds only until the next call, which may refill.
   Deleted records are skipped but still counted in records, because the header's count includes
   them. A file that ends early gives NULL at its last whole record. */
const unsigned char* floor_next_record(struct floor_input* input, const struct floor_table* table) {
    while (input->records < table->count) {
        if (input->length - input->at < table->record_length && floor_refill(input) < table->record_length)
            return NULL;
        const unsigned char* bytes = input->data + input->at;
        input->at += table->record_length;
        ++input->records;
        if (bytes[0] != DELETED)
            return bytes;
    }
    return NULL;
}

/* The zeros go through the buffer like data, which makes the first record land right after the
   header. header_length must therefore stay the same until floor_end_table; count may change. */
void floor_start_table(struct floor_output* output, const struct floor_table* table, const char* name) {
    floor_open_output(output, name);
    memset(floor_room(output, table->header_length), 0, table->header_length);
    output->length = table->header_length;
}

void floor_end_table(struct floor_output* output, const struct floor_table* table) {
    *floor_room(output, 1) = END_OF_FILE;
    output->length += 1;
    /* The records must leave the buffer before the header is written at offset 0, as the buffer's
       first flush also covers those bytes. */
    floor_flush(output);
    unsigned char* header = malloc(table->header_length);
    if (header == NULL)
        floor_fail("no memory", "");
    put_header(table, header);
    floor_write_at(output, header, table->header_length, 0);
    free(header);
    floor_close_output(output);
}

/* The characters of bytes 0x80 to 0x9F, 0 where the code page leaves the byte undefined; bytes
 * 0xA0 to 0xFF are the characters of the same number. */
static const uint16_t kHighCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

/* All lengths are 0 until floor_build_code_tables runs, and bytes converted before that would
   vanish from the output. */
struct floor_utf8 floor_utf8_of_ansi[256];

void floor_build_code_tables(void) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        struct floor_utf8* out = &floor_utf8_of_ansi[byte];
        const uint32_t character = byte < 0x80 || byte >= 0xA0 ? byte : kHighCharacters[byte - 0x80];
        /* A 0 from the table means an undefined byte, while byte 0 itself is a real character and
           keeps its value. */
        if (character == 0 && byte != 0) {
            out->length = 1;
            out->bytes[0] = '?';
        } else if (character < 0x80) {
            out->length = 1;
            out->bytes[0] = (unsigned char)character;
        } else if (character < 0x800) {
            out->length = 2;
            out->bytes[0] = (unsigned char)(0xC0 | character >> 6);
            out->bytes[1] = (unsigned char)(0x80 | (character & 0x3F));
        } else {
            /* Byte 0x80 is character 0x20AC, which becomes E2 82 AC. */
            out->length = 3;
            out->bytes[0] = (unsigned char)(0xE0 | character >> 12);
            out->bytes[1] = (unsigned char)(0x80 | ((character >> 6) & 0x3F));
            out->bytes[2] = (unsigned char)(0x80 | (character & 0x3F));
        }
    }
}

/* Searches kHighCharacters directly, so it does not depend on floor_build_code_tables. 0x2022
   stands at index 21 and gives 0x95; characters 0x80 to 0x9F are not in the table and give "?". */
unsigned char floor_ansi_of(uint32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return (unsigned char)character;
    for (unsigned i = 0; i < 32; ++i)
        if (kHighCharacters[i] == character && character != 0)
            return (unsigned char)(0x80 + i);
    return '?';
}
