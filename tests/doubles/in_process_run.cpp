#include "tests/doubles/in_process_run.h"

#include "app/driver.h"
#include "list/list_entry.h"
#include "tests/doubles/process_exit.h"

std::optional<int> RunWith(FaultOs& os, const std::function<void()>& body) {
  platform::UseOs(&os);
  std::optional<int> status;
  try {
    body();
  } catch (const ProcessExit& exit) {
    status = exit.status;
  }
  platform::UseOs(nullptr);
  if (status) {
    // The table went with the process; forget it as the next run would.
    EntryTable = nullptr;
    EntryCount = 0;
    os.CleanUp();
  }
  return status;
}

int RunConversionWith(FaultOs& os) {
  return RunWith(os, [] { RunConversion(); }).value_or(-1);
}
