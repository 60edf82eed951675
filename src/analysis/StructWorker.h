#pragma once
// The struct view's worker: evaluates the pattern off the UI thread and posts
// WM_APP_STRUCT_RESULT (wParam 0, lParam a StructResult owned by the receiver). When memory runs
// out it posts wParam = the request's generation and a null lParam instead.

#include "analysis/AnalysisWorker.h"
#include "structpattern/StructEvalRequest.h"
#include "structpattern/StructEvaluator.h"

#include <vector>

namespace ztr {

using StructResult = AnalysisResult<std::vector<StructDisplayRow>>;

class StructWorker : public AnalysisWorker<StructEvalRequest, std::vector<StructDisplayRow>> {
public:
    StructWorker();
};

} // namespace ztr
