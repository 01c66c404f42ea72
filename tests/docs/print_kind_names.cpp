// Prints the table of kind names, a line each: whose kind it is ("check",
// or "import" with the severity the import gives it) and its name, a name
// the two share on a line for each. Read by check_kind_names.py.
#include <cstdio>

#include "companions/kinds.h"

int main() {
  for (const KindName& kind : KindNames()) {
    if (kind.finding) std::printf("check %s\n", kind.name);
    if (kind.message) {
      const char* severity = kind.severity == ImportSeverity::kError     ? "error"
                             : kind.severity == ImportSeverity::kWarning ? "warning"
                                                                         : "note";
      std::printf("import-%s %s\n", severity, kind.name);
    }
  }
  return 0;
}
