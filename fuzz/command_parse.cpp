// Parses arbitrary bytes as a command frame, reads every field with every
// getter, and checks that the parsed buffer parses again to the same fields.
#include "base/Command.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    C_RJCommand command;
    if (!command.Parse(data, quint32(size)))
        return 0;
    const quint32 count = command.GetCount();
    for (quint32 i = 0; i <= count; ++i) {
        qint16 i16; quint16 u16; qint32 i32; quint32 u32; qint64 i64; quint64 u64; bool b;
        QString text; QByteArray raw, bin;
        command.GetInt16(i, i16);
        command.GetUInt16(i, u16);
        command.GetInt32(i, i32);
        command.GetUInt32(i, u32);
        command.GetInt64(i, i64);
        command.GetUInt64(i, u64);
        command.GetBool(i, b);
        command.GetQString(i, text);
        command.GetRaw(i, raw);
        command.GetBinary(i, bin);
    }
    C_RJCommand again(command.GetBuffer(), command.GetSize());
    if (!(again.GetFields() == command.GetFields()))
        std::abort();
    if (again.Equals(&command) != (command.GetId() != 0))
        std::abort();
    return 0;
}
