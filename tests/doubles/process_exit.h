// What a test double's Exit throws in place of ending the process, so that a
// whole run can be watched inside a test.
#pragma once

struct ProcessExit {
  int status;
};
