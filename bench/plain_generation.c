/* The floor of a generation as a plain program: it opens a node's database with the SQLite C API, reads every
 * field of the rows a generation reads (global settings, boards, base stations, subscribers), writes the
 * given number of bytes as batch lines into each of the given files and makes the given number of syncs to
 * the disk, as the program's generation does with its batch, its copies and its commit.
 *
 *   plain_generation DATABASE BYTES SYNCS FILE...
 *
 * The syncs go to the files in turn (each file written whole first); a count above the number of files syncs
 * the last file again, as a commit syncs the journal and the database after the batch. Exit status 0 when
 * everything was read and written. */
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int readTable(sqlite3* db, const char* table, unsigned long* sum) {
    char sql[128];
    snprintf(sql, sizeof sql, "SELECT * FROM \"%s\" ORDER BY rowid", table);
    sqlite3_stmt* st = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &st, NULL) != SQLITE_OK) return 0;
    const int columns = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(st, c);
            if (text) *sum += (unsigned long)sqlite3_column_bytes(st, c) + text[0];
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

static int writeBatch(const char* path, long bytes) {
    static const char line[] = "EINR-CMD:KRMB=1,PORT=2,TEXT=\"xxxxxxxxxxxxxxxxxxxx\";\r\n";
    const long lineLength = (long)(sizeof line - 1);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    /* In pieces of a page of lines, as a buffered writer does. */
    char piece[64 * sizeof line];
    long pieceLength = 0;
    while (pieceLength + lineLength <= (long)sizeof piece) {
        memcpy(piece + pieceLength, line, (size_t)lineLength);
        pieceLength += lineLength;
    }
    for (long written = 0; written < bytes;) {
        const long n = bytes - written < pieceLength ? bytes - written : pieceLength;
        if (write(fd, piece, (size_t)n) != n) {
            close(fd);
            return -1;
        }
        written += n;
    }
    return fd;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: %s DATABASE BYTES SYNCS FILE...\n", argv[0]);
        return 2;
    }
    const long bytes = atol(argv[2]);
    const int syncs = atoi(argv[3]);
    const int files = argc - 4;
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    unsigned long sum = 0;
    const char* tables[] = {"GLOBAL", "KRMB", "BS", "USER"};
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; ++t) {
        if (!readTable(db, tables[t], &sum)) {
            fprintf(stderr, "cannot read %s\n", tables[t]);
            sqlite3_close(db);
            return 1;
        }
    }
    sqlite3_close(db);
    int fds[64];
    if (files > 64) return 2;
    for (int f = 0; f < files; ++f) {
        fds[f] = writeBatch(argv[4 + f], bytes);
        if (fds[f] < 0) {
            fprintf(stderr, "cannot write %s\n", argv[4 + f]);
            return 1;
        }
    }
    for (int s = 0; s < syncs; ++s) {
        if (fsync(fds[s < files ? s : files - 1]) != 0) return 1;
    }
    for (int f = 0; f < files; ++f)
        close(fds[f]);
    return sum == 0; /* rows were read */
}
