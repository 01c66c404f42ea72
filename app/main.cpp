// bbslist: converts the list BBSLIST.DAT in the current directory into the
// record file BBSLIST.INF. It takes no arguments; any given are ignored.
#include "convert/driver.h"

int main() { RunConversion(); }
