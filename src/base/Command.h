#pragma once

#include "base/CommandIds.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One command frame: the 4-byte header word, an answer flag with a 7-bit code,
// a 32-bit id and typed fields, all numbers big-endian. The frame has no length
// of its own: it ends where the buffer that carries it ends.
class I_RJCommand {
public:
    virtual bool Init(quint32 id) = 0;
    virtual bool Parse(const void* bytes, quint32 size) = 0;
    virtual ~I_RJCommand();
    virtual quint32 GetId() const = 0;
    virtual void SetAnswer(quint8 code) = 0;
    virtual void SetId(quint32 id) = 0;
    virtual void ClearAnswer() = 0;
    virtual bool IsAnswer() const = 0;
    virtual quint8 GetCode() const = 0;
    virtual const quint8* GetBuffer() const = 0;   // still owned by the command
    virtual quint32 GetSize() const = 0;
    virtual void AddBinary(const void* bytes, quint32 length) = 0;
    virtual void AddString(const char* text) = 0;  // 0-terminated
    virtual void AddQString(const QString& text) = 0;
    virtual void AddBool(bool value) = 0;
    virtual void AddInt64(qint64 value) = 0;
    virtual void AddInt32(qint32 value) = 0;
    virtual void AddInt16(qint16 value) = 0;
    virtual void AddUInt16(quint16 value) = 0;
    virtual void AddUInt64(quint64 value) = 0;
    virtual void AddUInt32(quint32 value) = 0;
    virtual quint32 GetCount() const = 0;
    // Each getter returns false, and leaves its output untouched, when the
    // index is out of range, the field has another type or the field is malformed.
    virtual bool GetBinary(quint32 index, QByteArray& bytes) const = 0;
    virtual bool GetRaw(quint32 index, QByteArray& bytes) const = 0;  // with its 0 byte
    virtual bool GetQString(quint32 index, QString& text) const = 0;
    virtual bool GetBool(quint32 index, bool& value) const = 0;
    virtual bool GetInt16(quint32 index, qint16& value) const = 0;
    virtual bool GetUInt16(quint32 index, quint16& value) const = 0;
    virtual bool GetInt64(quint32 index, qint64& value) const = 0;
    virtual bool GetUInt64(quint32 index, quint64& value) const = 0;
    virtual bool GetInt32(quint32 index, qint32& value) const = 0;
    virtual bool GetUInt32(quint32 index, quint32& value) const = 0;
    // Same id (not 0), same fields; the answer flag and code do not count.
    virtual bool Equals(const I_RJCommand* other) const = 0;
    virtual QString ToString() const = 0;
};

class C_RJCommand : public I_RJCommand {
public:
    enum E_FieldType : quint8 {
        FIELD_INT16 = 1,
        FIELD_UINT16 = 2,
        FIELD_INT32 = 3,
        FIELD_UINT32 = 4,
        FIELD_INT64 = 5,
        FIELD_UINT64 = 6,
        FIELD_BOOL = 7,
        FIELD_TEXT = 8,
        FIELD_BINARY = 9,
    };
    // Where a field's value lies in the buffer (after its type byte, and for
    // binary data after its length). A malformed field has size 0.
    struct S_Field {
        quint8 type;
        quint32 offset;
        quint32 size;
        bool operator==(const S_Field& o) const { return type == o.type && offset == o.offset && size == o.size; }
    };

    static constexpr quint32 HEADER_SIZE = 9;
    static constexpr quint32 INITIAL_CAPACITY = 512;

    C_RJCommand();
    C_RJCommand(const void* bytes, quint32 size);   // runs Parse
    explicit C_RJCommand(quint32 id);               // runs Init

    bool Init(quint32 id) override;
    bool Parse(const void* bytes, quint32 size) override;
    quint32 GetId() const override { return m_id; }
    void SetAnswer(quint8 code) override;
    void SetId(quint32 id) override;
    void ClearAnswer() override;
    bool IsAnswer() const override;
    quint8 GetCode() const override;
    const quint8* GetBuffer() const override { return m_buffer.data(); }
    quint32 GetSize() const override { return m_size; }
    void AddBinary(const void* bytes, quint32 length) override;
    void AddString(const char* text) override;
    void AddQString(const QString& text) override;
    void AddBool(bool value) override;
    void AddInt64(qint64 value) override;
    void AddInt32(qint32 value) override;
    void AddInt16(qint16 value) override;
    void AddUInt16(quint16 value) override;
    void AddUInt64(quint64 value) override;
    void AddUInt32(quint32 value) override;
    quint32 GetCount() const override { return quint32(m_fields.size()); }
    bool GetBinary(quint32 index, QByteArray& bytes) const override;
    bool GetRaw(quint32 index, QByteArray& bytes) const override;
    bool GetQString(quint32 index, QString& text) const override;
    bool GetBool(quint32 index, bool& value) const override;
    bool GetInt16(quint32 index, qint16& value) const override;
    bool GetUInt16(quint32 index, quint16& value) const override;
    bool GetInt64(quint32 index, qint64& value) const override;
    bool GetUInt64(quint32 index, quint64& value) const override;
    bool GetInt32(quint32 index, qint32& value) const override;
    bool GetUInt32(quint32 index, quint32& value) const override;
    bool Equals(const I_RJCommand* other) const override;
    QString ToString() const override { return QString(); }

    quint32 GetCapacity() const { return m_capacity; }
    const std::vector<S_Field>& GetFields() const { return m_fields; }

private:
    bool HasHeader() const { return m_size >= HEADER_SIZE; }
    // Appends a type byte, then room for an optional length prefix and the value;
    // returns where the prefix (or the value) goes.
    quint8* AppendField(quint8 type, quint32 prefix, quint32 valueSize);
    template <typename T> void AddNumber(quint8 type, T value);
    template <typename T> bool GetNumber(quint32 index, quint8 type, T& value) const;
    const S_Field* FieldOf(quint32 index, quint8 type) const;
    void AddText(const char* bytes, quint32 length);

    quint32 m_id = 0;
    std::vector<quint8> m_buffer;        // holds m_capacity bytes once a frame exists
    quint32 m_size = 0;
    quint32 m_capacity = INITIAL_CAPACITY;
    std::vector<S_Field> m_fields;
};
