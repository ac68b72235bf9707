/*
 * Formats the bridge's messages and passes them, as information or error, to the callback that
 * configure stored. The wrappers all go through sendMessage. checkNgxResult also sorts SDK results
 * into success and failure and logs the failures, so its callers can simply return.
 */
#include "bridge.h"

#include <cstdarg>
#include <cstdio>

namespace CdpcDlss {

namespace {

#if defined(__GNUC__)
// Positions count from 1: the format is argument 2 and its values start at 3, which lets the
// compiler check them against each other.
__attribute__((format(printf, 2, 3)))
#endif
void sendMessage(CdpcDlssLogLevel level, const char *format, ...) noexcept
{
    // Loaded once: a configure on another thread may replace the callback meanwhile.
    const CdpcDlssLogFn callback = state.logCallback.load();
    if (!callback)
        return;
    char text[1024] = {};
    va_list arguments;
    va_start(arguments, format);
    // Cuts longer messages to 1023 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    callback(level, text);
}

} // namespace

void ngxLogCallback(const char *message, NVSDK_NGX_Logging_Level, NVSDK_NGX_Feature) noexcept
{
    forwardNgxLog(message ? message : "");
}

void forwardNgxLog(const char *text) noexcept
{
    // The text is an argument, not the format, so a percent sign in it is printed as it stands.
    sendMessage(CdpcDlssLogInfo, "NGX: %s", text);
}

bool checkNgxResult(const char *step, NVSDK_NGX_Result result) noexcept
{
    // Compares the upper twelve bits: 0xBAD00002 >> 20 is 0xBAD, a failure, while 0x1 >> 20 is 0,
    // a success.
    constexpr uint32_t failureClass = NVSDK_NGX_Result_Fail >> 20;
    if ((static_cast<uint32_t>(result) >> 20) != failureClass)
        return true;
    logNgxFailure(step, result);
    return false;
}

void logNgxFailure(const char *step, NVSDK_NGX_Result result) noexcept
{
    sendMessage(CdpcDlssLogError, "%s failed: 0x%08x", step, static_cast<unsigned int>(result));
}

void logNotSupported(uint32_t code) noexcept
{
    sendMessage(CdpcDlssLogError, "DLSS is not supported on this GPU/driver (code 0x%x)",
                static_cast<unsigned int>(code));
}

void logBridgeError(const char *text) noexcept
{
    sendMessage(CdpcDlssLogError, "%s", text);
}

void logFeatureCreated(uint32_t renderWidth, uint32_t renderHeight, uint32_t outputWidth,
                       uint32_t outputHeight, int32_t quality, uint32_t preset) noexcept
{
    sendMessage(CdpcDlssLogInfo, "DLSS %ux%u -> %ux%u, quality %d, preset %u",
                static_cast<unsigned int>(renderWidth), static_cast<unsigned int>(renderHeight),
                static_cast<unsigned int>(outputWidth), static_cast<unsigned int>(outputHeight),
                static_cast<int>(quality), static_cast<unsigned int>(preset));
}

} // namespace CdpcDlss
