// The transfer library is started once for the network tests, as the host does.
#include <aquagui/network/curl.h>

#include <gtest/gtest.h>

namespace {

class TransferLibrary : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(CurlBase::Init()); }
    void TearDown() override { CurlBase::Shutdown(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TransferLibrary);

} // namespace
