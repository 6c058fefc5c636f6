#pragma once

// Turkish texts of the chart XML, the transfer templates, their designer and the XML builder.
namespace telvaran::transfer_texts {

inline constexpr char16_t PleaseWait[] = u"Lütfen bekleyiniz...";
inline constexpr char16_t PreparingFile[] = u"Dosya hazırlanıyor...";

// Command reports; "|" is replaced as noted.
inline constexpr char16_t MissingValues[] = u"| değer(ler)i tanımsız ya da boş !";         // key names
inline constexpr char16_t FileNotFound[] = u"Dosya bulunamadı (|) !";                      // path
inline constexpr char16_t FileNotCreated[] = u"Dosya oluşturulamadı (|) !";                // path
inline constexpr char16_t FileNotRead[] = u"Dosya okunamadı (|) !";                        // path
inline constexpr char16_t CellDefinitionIncomplete[] = u"Hücre tanımı eksik (satır: |) !"; // line number
// A person's lines run past the end of the chart; "|" is the block's first line.
inline constexpr char16_t PersonIncomplete[] = u"Kişi bilgileri eksik (satır: |) !";
// A column title that cannot be an XML attribute name.
inline constexpr char16_t InvalidFieldName[] = u"Geçersiz alan adı (|) !";

// A workbook the reader cannot take (not an Excel 97-2003 file, damaged, protected).
inline constexpr char16_t WorkbookNotRead[] = u"Excel dosyası okunamadı (|) !"; // path

} // namespace telvaran::transfer_texts
