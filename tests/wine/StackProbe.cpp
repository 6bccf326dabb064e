#include "StackProbe.h"

// int32_t ProbeCall(const void* function, const uint32_t* arguments, uint32_t count,
//                   int32_t* stackShift), __cdecl. ESP is restored from EDI afterwards, so the
// probe itself returns balanced whatever the callee did.
asm(R"(
    .text
    .globl _ProbeCall
_ProbeCall:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    movl  %esp, %edi
    movl  12(%ebp), %esi
    movl  16(%ebp), %ecx
1:  jecxz 2f
    pushl -4(%esi,%ecx,4)
    decl  %ecx
    jmp   1b
2:  call  *8(%ebp)
    movl  %esp, %ecx
    subl  %edi, %ecx
    movl  %edi, %esp
    movl  20(%ebp), %edx
    movl  %ecx, (%edx)
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");

extern "C" std::int32_t ProbeCall(const void* function, const std::uint32_t* arguments,
                                  std::uint32_t count, std::int32_t* stackShift);

ProbedCall CallMeasuringStack(const void* function, std::span<const std::uint32_t> arguments) {
    ProbedCall call{};
    call.result = ProbeCall(function, arguments.data(),
                            static_cast<std::uint32_t>(arguments.size()), &call.stackShift);
    return call;
}
