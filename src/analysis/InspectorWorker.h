#pragma once
// The data inspector's worker: computes the twelve values off the UI thread and posts them as
// WM_APP_INSPECTOR_RESULT (wParam 0, lParam an InspectorResult owned by the receiver).

#include "analysis/AnalysisWorker.h"
#include "analysis/InspectorRequest.h"

#include <string>
#include <vector>

namespace ztr {

// The request and, beside it, the localized text of a row without a value.
struct InspectorTask {
    InspectorRequest request;
    std::wstring unavailableText;
};

using InspectorResult = AnalysisResult<std::vector<std::wstring>>;

class InspectorWorker : public AnalysisWorker<InspectorTask, std::vector<std::wstring>> {
public:
    InspectorWorker();

    using AnalysisWorker::Enqueue;
    std::uint64_t Enqueue(InspectorRequest request, std::wstring unavailableText) {
        return Enqueue(InspectorTask{std::move(request), std::move(unavailableText)});
    }
};

} // namespace ztr
