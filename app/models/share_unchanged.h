#pragma once
#include <QHash>
#include <type_traits>

// Run where a new answer is prepared (off the UI thread): each row of `fresh` equal to the row with
// its key in `shown` becomes a copy of that row, so the two share their data. Applying the answer then
// compares texts that are one, and letting go of what the diff leaves of the answer frees nothing the
// shown rows still hold. `shown` is a copy of the model's rows taken on the UI thread; drop it before
// the answer goes back, or the model's next change copies its rows.
template <typename Rows, typename KeyOf, typename Same>
void shareUnchanged(Rows& fresh, const Rows& shown, KeyOf keyOf, Same same)
{
    using Key = std::decay_t<decltype(keyOf(shown.front()))>;
    QHash<Key, qsizetype> at; // built only when the answer's order differs from the shown one
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        qsizetype j = -1;
        if (i < shown.size() && keyOf(shown[i]) == keyOf(std::as_const(fresh)[i])) {
            j = i;
        } else {
            if (at.isEmpty())
                for (qsizetype k = 0; k < shown.size(); ++k)
                    at.insert(keyOf(shown[k]), k);
            j = at.value(keyOf(std::as_const(fresh)[i]), -1);
        }
        if (j >= 0 && same(shown[j], std::as_const(fresh)[i]))
            fresh[i] = shown[j];
    }
}
