#pragma once
// The data inspector's worker: computes the twelve values off the UI thread and posts them as
// WM_APP_INSPECTOR_RESULT (wParam 0, lParam an InspectorResult owned by the receiver).

#include "analysis/AnalysisWorker.h"
#include "analysis/InspectorRequest.h"
#include "analysis/InspectorValues.h"

#include <string>
#include <vector>

namespace ztr {

// The request and, beside it, the localized texts of a row without a value.
struct InspectorTask {
    InspectorRequest request;
    InspectorTexts texts;
};

using InspectorResult = AnalysisResult<std::vector<std::wstring>>;

class InspectorWorker : public AnalysisWorker<InspectorTask, std::vector<std::wstring>> {
public:
    InspectorWorker();

    using AnalysisWorker::Enqueue;
    std::uint64_t Enqueue(InspectorRequest request, std::wstring_view unavailableText) {
        return Enqueue(InspectorTask{std::move(request), UniformInspectorTexts(unavailableText)});
    }
    std::uint64_t Enqueue(InspectorRequest request, InspectorTexts texts) {
        return Enqueue(InspectorTask{std::move(request), std::move(texts)});
    }
};

} // namespace ztr
