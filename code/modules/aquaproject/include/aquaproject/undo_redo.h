#pragma once
// Taking back and reapplying changes of individual details.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>

#include <deque>

/// One remembered state of one detail. The detail is not owned and must
/// outlive the entry (and every stack holding it).
class AQUAPROJECT_EXPORT StackElement {
public:
    /// Remembers the detail's current state; a null detail (a lookup that
    /// found nothing) makes an entry that Add ignores.
    explicit StackElement(DetailData* detail);
    /// Remembers `state` for `detail`.
    StackElement(DetailData state, DetailData& detail);

    DetailData* GetDetail() const { return m_detail; }
    const DetailData& GetSaved() const { return m_saved; }

private:
    friend class UndoRedoDetailStack;
    DetailData* m_detail;
    DetailData m_saved;
};

/// Undo and redo entries, newest at the back; unlimited. A new entry clears
/// the redo entries, so a later Redo never puts stale values over newer edits.
class AQUAPROJECT_EXPORT UndoRedoDetailStack {
public:
    /// Ignores an entry without a detail (changing nothing).
    void Add(StackElement entry);
    /// Restores the newest undo entry (the whole detail) and keeps the state
    /// it replaced for Redo; nothing happens without an entry.
    void Undo();
    /// The mirror image of Undo.
    void Redo();
    bool UndoPossible() const { return !m_undo.empty(); }
    bool RedoPossible() const { return !m_redo.empty(); }

private:
    static void Swap(std::deque<StackElement>& from, std::deque<StackElement>& to);

    std::deque<StackElement> m_undo;
    std::deque<StackElement> m_redo;
};
