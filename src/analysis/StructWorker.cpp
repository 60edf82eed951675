/*
 * Hands the base worker its result message and evaluation function.
 */
#include "analysis/StructWorker.h"

#include "base/WindowMessages.h"

namespace ztr {

StructWorker::StructWorker() : AnalysisWorker(WM_APP_STRUCT_RESULT, EvaluateStruct, true) {}

} // namespace ztr
