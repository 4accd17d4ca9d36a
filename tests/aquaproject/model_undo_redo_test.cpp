/*
 * Exercises undo and redo of changes to DetailData objects. A StackElement is added before the
 * change and captures the old state; Undo then writes that state back into the same object and
 * keeps the replaced one for Redo. The stack thus works on the caller's objects, which have to
 * stay alive as long as it is used.
 */
#include <aquaproject/undo_redo.h>

#include <gtest/gtest.h>

namespace {

DetailData Value(double v) {
    DetailData d("step", "flow", "double", "m3/h");
    d.SetValue(v);
    return d;
}

TEST(UndoRedoDetailStackTest, EmptyStackDoesNothing) {
    UndoRedoDetailStack stack;
    EXPECT_FALSE(stack.UndoPossible());
    EXPECT_FALSE(stack.RedoPossible());
    // On an empty stack both calls must simply return.
    stack.Undo();
    stack.Redo();
    EXPECT_FALSE(stack.UndoPossible());
    EXPECT_FALSE(stack.RedoPossible());
}

TEST(UndoRedoDetailStackTest, UndoThenRedo) {
    DetailData d = Value(1.0);
    UndoRedoDetailStack stack;
    stack.Add(StackElement(&d));
    d.SetValue(2.0);
    stack.Undo();
    EXPECT_EQ(d.GetDoubleValue(), 1.0);
    EXPECT_TRUE(stack.RedoPossible());
    EXPECT_FALSE(stack.UndoPossible());
    stack.Redo();
    EXPECT_EQ(d.GetDoubleValue(), 2.0);
    EXPECT_TRUE(stack.UndoPossible());
    EXPECT_FALSE(stack.RedoPossible());
}

TEST(UndoRedoDetailStackTest, EntriesOfOneDetailUndoNewestFirst) {
    DetailData d = Value(1.0);
    UndoRedoDetailStack stack;
    stack.Add(StackElement(&d));
    d.SetValue(2.0);
    stack.Add(StackElement(&d));
    d.SetValue(3.0);
    // The entries hold 1.0 and 2.0 and the current value is 3.0, so undoing goes 3, 2, 1 and
    // redoing goes back 2, 3.
    const double expected[] = {2.0, 1.0};
    for (const double v : expected) {
        stack.Undo();
        EXPECT_EQ(d.GetDoubleValue(), v);
    }
    stack.Undo(); // nothing left
    EXPECT_EQ(d.GetDoubleValue(), 1.0);
    stack.Redo();
    EXPECT_EQ(d.GetDoubleValue(), 2.0);
    stack.Redo();
    EXPECT_EQ(d.GetDoubleValue(), 3.0);
    EXPECT_FALSE(stack.RedoPossible());
}

TEST(UndoRedoDetailStackTest, AddAfterUndoDropsStaleRedo) {
    DetailData a = Value(1.0);
    DetailData b = Value(10.0);
    UndoRedoDetailStack stack;
    stack.Add(StackElement(&a));
    a.SetValue(2.0);
    stack.Undo(); // a back to 1, redo would bring 2
    ASSERT_TRUE(stack.RedoPossible());

    // A new entry discards the pending redo; otherwise Redo would overwrite the later 5.0 with the
    // outdated 2.0.
    stack.Add(StackElement(&a));
    a.SetValue(5.0);
    EXPECT_FALSE(stack.RedoPossible());
    stack.Redo();
    EXPECT_EQ(a.GetDoubleValue(), 5.0);

    // This form takes the old state from a separate object: Undo puts 7.0 into b, although b never
    // held it, and Redo brings back 10.0.
    stack.Add(StackElement(Value(7.0), b));
    stack.Undo();
    EXPECT_EQ(b.GetDoubleValue(), 7.0);
    EXPECT_EQ(a.GetDoubleValue(), 5.0);
    stack.Undo();
    // The entry was added while the value was 1.0 again, so undo leads there and not to 2.0.
    EXPECT_EQ(a.GetDoubleValue(), 1.0);
    stack.Redo();
    stack.Redo();
    EXPECT_EQ(a.GetDoubleValue(), 5.0);
    EXPECT_EQ(b.GetDoubleValue(), 10.0);
}

TEST(UndoRedoDetailStackTest, RestoresTheWholeDetail) {
    DetailData d = Value(1.0);
    UndoRedoDetailStack stack;
    stack.Add(StackElement(&d));
    d.SetUnit("kPa");
    d.SetRangeFlag(1);
    d.SetMinValue(0.5);
    d.SetMaxValue(9.0);
    d.SetChanged(true);
    stack.Undo();
    EXPECT_EQ(d.GetUnit(), "m3/h");
    EXPECT_EQ(d.GetRangeFlag(), 0);
    // Limits have to vanish again, not just change their numbers, because the captured state had
    // none.
    EXPECT_FALSE(d.HasLimitsSet());
    EXPECT_FALSE(d.HasMinValue());
    EXPECT_FALSE(d.HasChanged());
    stack.Redo();
    EXPECT_EQ(d.GetUnit(), "kPa");
    EXPECT_EQ(d.GetRangeFlag(), 1);
    EXPECT_EQ(d.GetMaxValue(), 9.0);
    EXPECT_TRUE(d.HasChanged());
}

} // namespace
