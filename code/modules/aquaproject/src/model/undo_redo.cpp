/*
 * Keeps the undo and redo history of details, each entry pairing a pointer to the live detail with
 * a saved state. Undo and Redo are one move in opposite directions. The details must outlive their
 * entries.
 */
#include <aquaproject/undo_redo.h>

#include <utility>

StackElement::StackElement(DetailData* detail)
    : m_detail(detail), m_saved(detail != nullptr ? *detail : DetailData()) {}

StackElement::StackElement(DetailData state, DetailData& detail) : m_detail(&detail), m_saved(std::move(state)) {}

void UndoRedoDetailStack::Add(StackElement entry) {
    // An entry without a detail (a lookup that found nothing) has nothing to restore.
    if (entry.m_detail == nullptr) return;
    m_undo.push_back(std::move(entry));
    // A new change makes the undone states obsolete.
    m_redo.clear();
}

void UndoRedoDetailStack::Swap(std::deque<StackElement>& from, std::deque<StackElement>& to) {
    if (from.empty()) return;
    StackElement entry = std::move(from.back());
    from.pop_back();
    // Saves the present state before it is overwritten: with 5 in the detail and 3 saved, the
    // other stack gets 5 and the detail 3.
    to.emplace_back(entry.m_detail);
    *entry.m_detail = std::move(entry.m_saved);
}

void UndoRedoDetailStack::Undo() { Swap(m_undo, m_redo); }

void UndoRedoDetailStack::Redo() { Swap(m_redo, m_undo); }
