#pragma once
// ASCII DXF exchange of the internal drawing: the text encoding shared by the
// writer and the reader, the writer's pieces that wrapped core objects use,
// and the conversion of text control codes. WriteDXF (slot 637) and ReadDXF
// (slot 638) are declared in Slots.h.
//
// Text in the files is code page 1252 (declared as ANSI_1252 from format
// level 1 on), with every character outside it written as "\U+XXXX" in
// upper-case hexadecimal. The reader takes UTF-8 when the file's version
// variable names AC1021 or later, and in older files for a value that is
// well-formed UTF-8 with a byte of 0x80 or above; code page 1252 otherwise.
// Then it undoes the "\U+" and "\M+" escapes.
#include <cstdint>
#include <string>
#include <string_view>

struct DoFuncData;
struct DwgEntity;
struct DxfWriteContext;

// The DXF standard's name of the header variable that holds the format
// version; independent readers find the version only under it.
inline constexpr char16_t kDxfVersionVariable[] = u"$ACADVER";

// The value line of a text: code page 1252 bytes, "\U+XXXX" for every
// character outside the code page and for control characters (which would
// break the line structure), and for a backslash that starts an escape of
// its own ("\U+" or "\M+"); when the code page bytes would read as UTF-8,
// every character from 0x80 up is an escape too. So every text reads back as
// it was.
std::string EncodeDxfText(std::u16string_view text);
// The characters of a value line's bytes: UTF-8 when `utf8` is set or the
// bytes are well-formed UTF-8 with a byte of 0x80 or above, code page 1252
// otherwise.
std::u16string DecodeDxfBytes(std::string_view bytes, bool utf8);
// Undoes the escapes: "\U+" and four hexadecimal digits, "\M+" and five
// (kept to 16 bits); either case of digit. A shorter escape at the end of
// the text takes the digits there; every other backslash is copied.
std::u16string DecodeDxfText(std::u16string_view text);

// The text as drawn: every "%%" control code replaced ("%%" and one to three
// digits: that character; "%%c" Ø, "%%d" °, "%%p" ±; "%%o" and "%%u" and a
// "%%" at the end removed; "%%" and any other character: that character),
// then every character from 256 up replaced by 127. At most 4,095
// characters of the text are taken; the buffer holds `capacity` characters
// with the terminator. Returns the buffer.
char16_t* ConvertTextControlCodes(const char16_t* text, char16_t* buffer, int32_t capacity);

// One entity in a BLOCKS or ENTITIES section; `countProgress` is 1 for the
// drawing's own entities and 0 for primitives of wrapped objects. An entity
// without its used mark is left out. 1.
int32_t WriteDxfEntity(DxfWriteContext* context, void* owner, DwgEntity* entity, int32_t countProgress);
// The primitive callback that a wrapped kind's DXF-output entry draws
// through (the context's SinkData is the writer's context, its
// TargetDrawing the owner container): each primitive becomes a passing
// entity, written when it has a layer and a line type. 1.
int32_t WriteDxfExplodedPrimitive(DoFuncData* context);
