#pragma once

#include "core/Exception.h"

#include <cstdint>

// Result codes of compound file operations. The numbers are the ones files
// and plug-ins of this family have always used, so callers can test them.
namespace StgResult {
constexpr uint32_t Ok = 0;
constexpr uint32_t InvalidFunction = 0x80030001;
constexpr uint32_t FileNotFound = 0x80030002;
constexpr uint32_t PathNotFound = 0x80030003;
constexpr uint32_t AccessDenied = 0x80030005;
constexpr uint32_t InsufficientMemory = 0x80030008;
constexpr uint32_t WriteFault = 0x8003001D;
constexpr uint32_t ReadFault = 0x8003001E;
constexpr uint32_t ShareViolation = 0x80030020;
constexpr uint32_t LockViolation = 0x80030021;
constexpr uint32_t FileAlreadyExists = 0x80030050;
constexpr uint32_t InvalidParameter = 0x80030057;
constexpr uint32_t MediumFull = 0x80030070;
constexpr uint32_t InvalidHeader = 0x800300FB;
constexpr uint32_t InvalidName = 0x800300FC;
constexpr uint32_t InvalidFlag = 0x800300FF;
constexpr uint32_t Reverted = 0x80030102;
constexpr uint32_t DocFileCorrupt = 0x80030109;
constexpr uint32_t DocFileTooLarge = 0x80030111;
}  // namespace StgResult

// A failed compound file operation: the result code and the message that
// describes it. The message names the element or file concerned when known.
class EOleSysError : public Exception {
public:
    explicit EOleSysError(uint32_t errorCode, const QString& subject = {});

    uint32_t ErrorCode() const { return errorCode_; }

    // The text shown for a result code, without subject.
    static QString SysErrorMessage(uint32_t errorCode);

private:
    uint32_t errorCode_;
};
