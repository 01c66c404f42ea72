// The file the writing pass makes, which the dump reads by default.
#pragma once

inline constexpr char kRecordFileName[] = "BBSLIST.INF";
