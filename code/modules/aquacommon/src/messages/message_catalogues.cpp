/*
 * Turns a module type code into the message manager of that module. CreateMessageManager chooses
 * the message and group types by the code and hands Make the same module's message table and
 * display order. Make builds the matching MessageManager and returns it as an IMessageManager,
 * which the caller owns.
 */
#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/messages/module_messages.h>

namespace messages {

IMessageManager::~IMessageManager() = default;

// Instantiated explicitly, so the members of each manager are compiled here, even those that
// nothing in this code calls.
template class MessageManager<BDMessages, BDMessageGroups>;
template class MessageManager<CAMessages, CAMessageGroups>;
template class MessageManager<CPMessages, CPMessageGroups>;
template class MessageManager<FOODCMessages, FOODCMessageGroups>;
template class MessageManager<MBMessages, MBMessageGroups>;
template class MessageManager<ROCCMessages, ROCCMessageGroups>;
template class MessageManager<SDMessages, SDMessageGroups>;
template class MessageManager<UFMessages, UFMessageGroups>;
template class MessageManager<VECMessages, VECMessageGroups>;
template class MessageManager<VEMessages, VEMessageGroups>;

namespace {

// The table and order must belong to the module of the type arguments: their types are the same
// for each module, so a mixed-up pair would still compile.
template <typename TMessages, typename TMessageGroups>
std::unique_ptr<IMessageManager> Make(const std::vector<MessageEntry>& table, const std::vector<int>& order) {
    return std::make_unique<MessageManager<TMessages, TMessageGroups>>(table, order);
}

} // namespace

std::unique_ptr<IMessageManager> CreateMessageManager(const std::string& moduleType) {
    // Compared in this order and exactly: "VE" must not pick up "VEC", nor "ve" anything.
    if (moduleType == "VE") return Make<VEMessages, VEMessageGroups>(VEMessageTable(), VEDisplayOrder());
    if (moduleType == "VEC") return Make<VECMessages, VECMessageGroups>(VECMessageTable(), VECDisplayOrder());
    if (moduleType == "MB") return Make<MBMessages, MBMessageGroups>(MBMessageTable(), MBDisplayOrder());
    if (moduleType == "CP") return Make<CPMessages, CPMessageGroups>(CPMessageTable(), CPDisplayOrder());
    if (moduleType == "SD") return Make<SDMessages, SDMessageGroups>(SDMessageTable(), SDDisplayOrder());
    if (moduleType == "ROCC") return Make<ROCCMessages, ROCCMessageGroups>(ROCCMessageTable(), ROCCDisplayOrder());
    if (moduleType == "UF") return Make<UFMessages, UFMessageGroups>(UFMessageTable(), UFDisplayOrder());
    if (moduleType == "FOODC") return Make<FOODCMessages, FOODCMessageGroups>(FOODCMessageTable(), FOODCDisplayOrder());
    if (moduleType == "BD") return Make<BDMessages, BDMessageGroups>(BDMessageTable(), BDDisplayOrder());
    if (moduleType == "CA") return Make<CAMessages, CAMessageGroups>(CAMessageTable(), CADisplayOrder());
    // An unknown code, the empty string included, gives null rather than an exception, so the
    // caller must test the result.
    return nullptr;
}

} // namespace messages
