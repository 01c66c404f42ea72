// The reading pass: BBSLIST.DAT into the entry table, through the list
// reader.
#pragma once

// Reads BBSLIST.DAT into slots 1, 2, 3 ... of the entry table and writes a
// "Found: " line for each entry. If the list cannot be opened the table stays
// empty. More entries than the table holds end the run with status 1, and a
// failed read is a fatal stop.
void ReadList();
