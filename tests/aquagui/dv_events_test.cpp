// The message event classes and posting to no window, without a display.
#include <aquagui/controls/dv_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the two message event classes as plain objects, then the event type constants and the
// sending helpers, all without creating a window. The events are built, cloned and assigned
// directly, and each copy is compared field by field with what went in. The type constants are
// compared pairwise, and the senders are called with a null window.
TEST(MessageEvents, DefaultsCarryNothing) {
    const MessageEvent event;
    EXPECT_EQ(event.GetEventType(), wxEVT_NULL);
    EXPECT_EQ(event.GetId(), 0);
    EXPECT_TRUE(event.GetModuleType().empty());
    EXPECT_TRUE(event.GetUnitSystem().empty());
    EXPECT_TRUE(event.GetMessages().empty());
    EXPECT_TRUE(event.ShouldPropagate()) << "travels up like a command event";

    const VisualizeMessageEvent visualize;
    EXPECT_EQ(visualize.GetEventType(), wxEVT_NULL);
    EXPECT_TRUE(visualize.GetMessages().empty());
    EXPECT_TRUE(visualize.ShouldPropagate());
}

// The queue handles a clone: everything must survive the copy.
TEST(MessageEvents, ClonesKeepEverything) {
    const std::vector<std::string> messages = {"first", "zweite \xC3\xBC", "third"};
    const VisualizeMessageEvent visualize(dvVISUALIZE_MESSAGE, 42, wxS("RO"), wxS("us"), messages);
    // Clone returns a new object that the caller owns, hence the unique_ptr. The cast proves that
    // the clone has the derived type: a Clone inherited from a base class would yield null here,
    // and the ASSERT stops before it is dereferenced.
    std::unique_ptr<wxEvent> copy(visualize.Clone());
    auto* v = dynamic_cast<VisualizeMessageEvent*>(copy.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetEventType(), dvVISUALIZE_MESSAGE);
    EXPECT_EQ(v->GetId(), 42);
    EXPECT_EQ(v->GetModuleType(), wxS("RO"));
    EXPECT_EQ(v->GetUnitSystem(), wxS("us"));
    EXPECT_EQ(v->GetMessages(), messages);
    EXPECT_TRUE(v->ShouldPropagate());

    const MessageEvent message(dv_MESSAGE, 7, "UF", "iso", messages);
    std::unique_ptr<wxEvent> messageCopy(message.Clone());
    auto* m = dynamic_cast<MessageEvent*>(messageCopy.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetEventType(), dv_MESSAGE);
    EXPECT_EQ(m->GetId(), 7);
    EXPECT_EQ(m->GetModuleType(), "UF");
    EXPECT_EQ(m->GetUnitSystem(), "iso");
    EXPECT_EQ(m->GetMessages(), messages);

    // Starts from the defaults, with type wxEVT_NULL and no messages, so the checks pass only if
    // assignment copies the wxEvent part as well as the class's own fields.
    MessageEvent assigned;
    assigned = message;
    EXPECT_EQ(assigned.GetEventType(), dv_MESSAGE);
    EXPECT_EQ(assigned.GetMessages(), messages);
}

TEST(MessageEvents, EveryTypeIsItsOwn) {
    const std::vector<wxEventType> types = {dvCHANGE_EVENT,
                                            dvCHANGEUNITSYSTEM_EVENT,
                                            dvLOCALIZE_EVENT,
                                            dvUNITCHANGED_EVENT,
                                            dvCHOICE_COMBINATION_CHANGED,
                                            dvVISUALIZE_MESSAGE,
                                            dv_MESSAGE,
                                            dvACTIVATECURRENTTREEITEM_EVENT,
                                            dvCHANGEUNITSYSTEMPRINTOUT_EVENT,
                                            dvCHANGEWINDOWNAME_EVENT,
                                            dvCLOSEPROJECT_EVENT,
                                            dvSHOWPRODUCTINSCOUT_EVENT,
                                            dvUPDATEPROJECTLIST_EVENT};
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_NE(types[i], wxEVT_NULL);
        // Starting at i + 1 compares each pair once, 78 pairs for 13 types. Two equal values would
        // let a handler bound to one event receive the other.
        for (std::size_t j = i + 1; j < types.size(); ++j) EXPECT_NE(types[i], types[j]) << i << " " << j;
    }
}

TEST(SendEvent, ToNoWindowDoesNothing) {
    events::SendEvent(nullptr, dvCHANGE_EVENT, 1, 0, wxString());
    const events::WindowNotification notification(nullptr, 5);
    notification.Send(dvCHANGE_EVENT, 1, 0, wxString());
    // There is no result to inspect; the test passes when both ways of sending return normally
    // despite the null window.
    SUCCEED();
}

} // namespace
