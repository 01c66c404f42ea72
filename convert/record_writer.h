// The writing pass: BBSLIST.INF as the entries of the table, one 512-byte
// record each, in slot order, with nothing before, between or after them.
#pragma once

inline constexpr char kRecordFileName[] = "BBSLIST.INF";

// Replaces BBSLIST.INF with the records of slots 1 to EntryCount. With no
// entry held the file is left alone. Every failure is a fatal stop; records
// already written stay in the file.
void WriteRecordFile();
