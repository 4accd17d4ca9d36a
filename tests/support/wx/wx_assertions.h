#pragma once
// Makes toolkit assertions (wxASSERT, wxFAIL, wxCHECK) fail the running test
// instead of only printing to standard error, where a passing run would hide
// them.
namespace testsupport {

/// Installs the assertion handler and the listener that reports what it
/// recorded. Call once in main, after InitGoogleTest and before RUN_ALL_TESTS.
void FailTestsOnWxAssertions();

/// True when an assertion fired while no test was running (at start-up or
/// shut-down); main turns that into a failing exit status.
bool WxAssertedOutsideTests();

} // namespace testsupport
