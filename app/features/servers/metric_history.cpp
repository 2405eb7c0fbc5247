#include "features/servers/metric_history.h"

// The first pass counts the held samples past the cut so that one reserve covers all appends; an
// empty history returns held unchanged.
QList<MetricSample> mergeMetricHistory(QList<MetricSample> history, const QList<MetricSample>& held)
{
    if (history.isEmpty())
        return held;
    const QDateTime cut = history.constLast().recordedAt;
    qsizetype later = 0;
    for (const MetricSample& s : held)
        later += s.recordedAt > cut;
    history.reserve(history.size() + later);
    for (const MetricSample& s : held) {
        if (s.recordedAt > cut)
            history.append(s);
    }
    return history;
}
