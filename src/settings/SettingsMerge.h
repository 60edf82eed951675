#pragma once
// Several instances share one settings file: each writes only what it changed itself.

#include "settings/AppSettings.h"

namespace ztr {

// The record to write when this instance changed `base` into `mine` while the file meanwhile holds
// `disk`: every value of `disk` that this instance did not change stays; the recent-first lists
// (recent files, search history) take the entries this instance put at their front, followed by the
// entries of `disk`. Works on the file's JSON, so that every key the file holds takes part.
AppSettings MergeSettings(const AppSettings& base, const AppSettings& mine, const AppSettings& disk);

} // namespace ztr
