/*
 * Builds and reads command frames in one byte buffer, with a side table that gives each field's
 * type, offset and size. Init starts a frame and the Add methods append to it through AppendField;
 * Parse copies a received frame and rebuilds the same table from its bytes. The getters look
 * fields up by index in that table and convert from big-endian. Bytes 0 to 3 hold the header word,
 * byte 4 the answer flag and code, bytes 5 to 8 the id, and the fields start at byte 9.
 */
#include "base/Command.h"

#include "base/Header.h"
#include "base/Log.h"

#include <QtEndian>

#include <cstring>

I_RJCommand::~I_RJCommand() = default;

C_RJCommand::C_RJCommand() = default;

C_RJCommand::C_RJCommand(const void* bytes, quint32 size)
{
    Parse(bytes, size);
}

C_RJCommand::C_RJCommand(quint32 id)
{
    Init(id);
}

bool C_RJCommand::Init(quint32 id)
{
    m_fields.clear();
    m_capacity = INITIAL_CAPACITY;
    m_buffer.assign(m_capacity, 0);
    const std::uint32_t header = GetFrameHeader();   // memory order: 'R','J',type,version
    std::memcpy(m_buffer.data(), &header, 4);
    // Id 33 puts 0, 0, 0, 33 in bytes 5 to 8. Byte 4 stays 0 from the assign, so a new frame is
    // not an answer.
    qToBigEndian(id, m_buffer.data() + 5);
    m_id = id;
    m_size = HEADER_SIZE;
    return true;
}

bool C_RJCommand::Parse(const void* bytes, quint32 size)
{
    m_fields.clear();
    m_id = 0;
    if (!bytes)
        size = 0;
    const quint8* in = static_cast<const quint8*>(bytes);
    m_buffer.assign(in, in + size);
    // The capacity can become 0 here, which AppendField allows for.
    m_size = m_capacity = size;

    if (size < HEADER_SIZE) {
        LogText(1, QStringLiteral("-Error-C_RJCommand::Parse > Reception d'un buffer de taille invalide"));
        return false;
    }
    const std::uint32_t header = GetFrameHeader();
    if (std::memcmp(m_buffer.data(), &header, 4) != 0) {
        LogText(1, QStringLiteral("-Error-C_RJCommand::Parse > Entête de buffer invalide"));
        return false;
    }
    m_id = qFromBigEndian<quint32>(m_buffer.data() + 5);

    // A malformed field is kept with size 0 and reading goes on right after
    // it, so nothing ever points outside the buffer.
    std::size_t p = HEADER_SIZE;
    // Each pass reads one type byte and its value. For the text "ab" at position 9 with nothing
    // after it, offset is 10 and remaining 4; the 0 byte is the third one searched, so the size is
    // 3 and p moves to 13, the end.
    while (p < size) {
        const std::size_t remaining = size - p;   // the type byte included
        const quint8 type = m_buffer[p];
        const std::size_t offset = p + (type == FIELD_BINARY ? 5 : 1);
        std::size_t valueSize = 0;
        // A type byte that ends the frame has no value after it and is recorded with size 0.
        if (remaining > 1) {
            switch (type) {
            case FIELD_INT16:
            case FIELD_UINT16:
                valueSize = 2;
                break;
            case FIELD_INT32:
            case FIELD_UINT32:
                valueSize = 4;
                break;
            case FIELD_INT64:
            case FIELD_UINT64:
                valueSize = 8;
                break;
            case FIELD_BOOL:
                valueSize = 1;
                break;
            case FIELD_TEXT: {
                const void* end = std::memchr(m_buffer.data() + offset, 0, remaining - 1);
                if (end)
                    valueSize = static_cast<const quint8*>(end) - (m_buffer.data() + offset) + 1;
                else
                    LogText(1, QStringLiteral("-Error-C_RJCommand::Parse > COMMANDE : Chaine sans caractere terminateur trouvé"));
                break;
            }
            case FIELD_BINARY:
                if (remaining < 5) {
                    LogText(1, QStringLiteral("-Error-C_RJCommand::Parse > COMMANDE : Données binaires sans taille spécifiée"));
                } else {
                    const quint32 length = qFromBigEndian<quint32>(m_buffer.data() + p + 1);
                    // The type byte and the length take 5 of the remaining bytes, hence the strict
                    // comparison: with 8 remaining, a length of 3 fits and 4 does not.
                    if (length < remaining - 4)
                        valueSize = length;
                    else
                        LogText(1, QStringLiteral("-Error-C_RJCommand::Parse > COMMANDE : Données binaire de taille superieur au buffer"));
                }
                break;
            // The length of an unknown type cannot be told: it keeps size 0 and the next byte is
            // read as a type.
            default:
                break;
            }
            // A fixed-size value cut by the end of the frame is malformed.
            if (type >= FIELD_INT16 && type <= FIELD_BOOL && valueSize > remaining - 1)
                valueSize = 0;
        }
        m_fields.push_back({type, quint32(offset), quint32(valueSize)});
        p = offset + valueSize;
    }
    return true;
}

void C_RJCommand::SetAnswer(quint8 code)
{
    // Code 5 is stored as 0x85. Code 0 still marks an answer, because the top bit is set; a code
    // above 127 comes back from GetCode without that bit.
    if (m_id != 0 && HasHeader())
        m_buffer[4] = quint8(code | 0x80);
}

void C_RJCommand::ClearAnswer()
{
    if (m_id != 0 && HasHeader())
        m_buffer[4] = 0;
}

void C_RJCommand::SetId(quint32 id)
{
    m_id = id;
    if (HasHeader())
        qToBigEndian(id, m_buffer.data() + 5);
}

bool C_RJCommand::IsAnswer() const
{
    return HasHeader() && (m_buffer[4] & 0x80) != 0;
}

quint8 C_RJCommand::GetCode() const
{
    return HasHeader() ? quint8(m_buffer[4] & 0x7F) : 0;
}

quint8* C_RJCommand::AppendField(quint8 type, quint32 prefix, quint32 valueSize)
{
    const std::size_t start = m_size;
    const std::size_t needed = start + 1 + prefix + valueSize;
    // Compares the real buffer length, not m_capacity: a default-constructed command has 512 there
    // while its buffer is still empty.
    if (m_buffer.size() < needed) {
        // Parse can leave 0, and doubling 0 would never end. Starting from 512, a need of 1014
        // bytes gives 1024.
        std::size_t capacity = m_capacity ? m_capacity : INITIAL_CAPACITY;
        while (capacity < needed)
            capacity *= 2;
        m_buffer.resize(capacity);   // keeps the bytes already written
        m_capacity = quint32(capacity);
    }
    m_buffer[start] = type;
    // The recorded offset skips the prefix, while the returned pointer does not. That pointer
    // holds only until the next append, which may move the buffer.
    m_fields.push_back({type, quint32(start + 1 + prefix), valueSize});
    m_size = quint32(needed);
    return m_buffer.data() + start + 1;
}

template <typename T>
void C_RJCommand::AddNumber(quint8 type, T value)
{
    // The C++ type of the value sets the byte count, so it has to match the size Parse assumes for
    // the field type.
    qToBigEndian(value, AppendField(type, 0, sizeof(T)));
}

void C_RJCommand::AddText(const char* bytes, quint32 length)
{
    // The 0 byte counts in the size, so an empty text has size 1 and differs from a malformed one
    // with size 0.
    quint8* value = AppendField(FIELD_TEXT, 0, length + 1);
    if (length)
        std::memcpy(value, bytes, length);
    value[length] = 0;
}

void C_RJCommand::AddBinary(const void* bytes, quint32 length)
{
    if (!bytes)
        length = 0;
    quint8* value = AppendField(FIELD_BINARY, 4, length);
    qToBigEndian(length, value);
    if (length)
        std::memcpy(value + 4, bytes, length);
}

void C_RJCommand::AddString(const char* text)
{
    AddText(text, text ? quint32(std::strlen(text)) : 0);
}

void C_RJCommand::AddQString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Cut at the first 0 byte: Parse ends the text there and would read the rest as further
    // fields.
    AddText(utf8.constData(), quint32(qstrnlen(utf8.constData(), uint(utf8.size()))));
}

void C_RJCommand::AddBool(bool value)
{
    *AppendField(FIELD_BOOL, 0, 1) = value ? 1 : 0;
}

void C_RJCommand::AddInt64(qint64 value) { AddNumber(FIELD_INT64, value); }
void C_RJCommand::AddInt32(qint32 value) { AddNumber(FIELD_INT32, value); }
void C_RJCommand::AddInt16(qint16 value) { AddNumber(FIELD_INT16, value); }
void C_RJCommand::AddUInt16(quint16 value) { AddNumber(FIELD_UINT16, value); }
void C_RJCommand::AddUInt64(quint64 value) { AddNumber(FIELD_UINT64, value); }
void C_RJCommand::AddUInt32(quint32 value) { AddNumber(FIELD_UINT32, value); }

const C_RJCommand::S_Field* C_RJCommand::FieldOf(quint32 index, quint8 type) const
{
    // Types are matched exactly: a field added with AddInt32 cannot be read with GetUInt32.
    if (index >= m_fields.size() || m_fields[index].type != type)
        return nullptr;
    return &m_fields[index];
}

template <typename T>
bool C_RJCommand::GetNumber(quint32 index, quint8 type, T& value) const
{
    const S_Field* field = FieldOf(index, type);
    if (!field || field->size != sizeof(T))
        return false;
    value = qFromBigEndian<T>(m_buffer.data() + field->offset);
    return true;
}

bool C_RJCommand::GetBinary(quint32 index, QByteArray& bytes) const
{
    // A malformed binary field is the one whose length bytes are missing or
    // do not give its size.
    const S_Field* field = FieldOf(index, FIELD_BINARY);
    // A frame cut inside the length bytes leaves an offset beyond m_size, so that is tested before
    // the length is read. An empty field passes, its stored length and its size both being 0.
    if (!field || field->offset > m_size || qFromBigEndian<quint32>(m_buffer.data() + field->offset - 4) != field->size)
        return false;
    bytes = field->size ? QByteArray(reinterpret_cast<const char*>(m_buffer.data()) + field->offset, field->size)
                        : QByteArray();
    return true;
}

bool C_RJCommand::GetRaw(quint32 index, QByteArray& bytes) const
{
    const S_Field* field = FieldOf(index, FIELD_TEXT);
    if (!field || field->size == 0)
        return false;
    bytes = QByteArray(reinterpret_cast<const char*>(m_buffer.data()) + field->offset, field->size);
    return true;
}

bool C_RJCommand::GetQString(quint32 index, QString& text) const
{
    const S_Field* field = FieldOf(index, FIELD_TEXT);
    if (!field || field->size == 0)
        return false;
    text = QString::fromUtf8(reinterpret_cast<const char*>(m_buffer.data()) + field->offset, field->size - 1);
    return true;
}

bool C_RJCommand::GetBool(quint32 index, bool& value) const
{
    const S_Field* field = FieldOf(index, FIELD_BOOL);
    if (!field || field->size != 1)
        return false;
    value = m_buffer[field->offset] != 0;
    return true;
}

bool C_RJCommand::GetInt16(quint32 index, qint16& value) const { return GetNumber(index, FIELD_INT16, value); }
bool C_RJCommand::GetUInt16(quint32 index, quint16& value) const { return GetNumber(index, FIELD_UINT16, value); }
bool C_RJCommand::GetInt64(quint32 index, qint64& value) const { return GetNumber(index, FIELD_INT64, value); }
bool C_RJCommand::GetUInt64(quint32 index, quint64& value) const { return GetNumber(index, FIELD_UINT64, value); }
bool C_RJCommand::GetInt32(quint32 index, qint32& value) const { return GetNumber(index, FIELD_INT32, value); }
bool C_RJCommand::GetUInt32(quint32 index, quint32& value) const { return GetNumber(index, FIELD_UINT32, value); }

bool C_RJCommand::Equals(const I_RJCommand* other) const
{
    if (!other || m_id == 0 || other->GetId() != m_id)
        return false;
    if (other->GetCount() != GetCount() || other->GetSize() != m_size)
        return false;
    // The first 9 bytes are left out: the id was compared above, and the answer byte may differ
    // between equal commands.
    return m_size <= HEADER_SIZE
        || std::memcmp(m_buffer.data() + HEADER_SIZE, other->GetBuffer() + HEADER_SIZE, m_size - HEADER_SIZE) == 0;
}
