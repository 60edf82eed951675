/*
 * Binds the generic analysis worker to ComputeInspectorValues, with each task bringing its own
 * texts for rows without values.
 */
#include "analysis/InspectorWorker.h"

#include "analysis/InspectorValues.h"
#include "base/WindowMessages.h"

namespace ztr {

InspectorWorker::InspectorWorker()
    : AnalysisWorker(
          WM_APP_INSPECTOR_RESULT,
          [](const InspectorTask& task) { return ComputeInspectorValues(task.request, task.texts); }, false) {
}

} // namespace ztr
