#pragma once

#include "core/CoreTexts.h"

// Turkish texts of the documents: template filling, the chart XML, the transfer templates, their
// designer and the XML builder.
namespace telvaran::documents_texts {

inline constexpr char16_t PreparingFile[] = u"Dosya hazırlanıyor...";

// Command reports; "|" is replaced as noted.
inline constexpr char16_t FileNotCreated[] = u"Dosya oluşturulamadı (|) !";                // path
inline constexpr char16_t CellDefinitionIncomplete[] = u"Hücre tanımı eksik (satır: |) !"; // line number
// A person's lines run past the end of the chart; "|" is the block's first line.
inline constexpr char16_t PersonIncomplete[] = u"Kişi bilgileri eksik (satır: |) !";
// A column title that cannot be an XML attribute name.
inline constexpr char16_t InvalidFieldName[] = u"Geçersiz alan adı (|) !";

// A workbook the reader cannot take (not an Excel 97-2003 file, damaged, protected).
inline constexpr char16_t WorkbookNotRead[] = u"Excel dosyası okunamadı (|) !"; // path

// Template filling.
inline constexpr char16_t OfficeFailed[] = u"MicroSoft Office Excel açılamadı !";
inline constexpr char16_t PageSetupFailed[] = u"Sayfa ayarları yapılamadı (sayfa: |) !"; // sheet number

// The transfer XML builder.
inline constexpr char16_t BuilderCaption[] = u"Excel » XML Dönüştürücü";
inline constexpr char16_t BuilderInformation[] =
    u"Lütfen dönüşüm şablonunun ve kayıtların okunacağı dosyaları seçiniz.";
inline constexpr char16_t BuilderBuild[] = u"F9: Oluştur";
inline constexpr char16_t BuilderTemplateLabel[] = u"Şablon:";
inline constexpr char16_t BuilderWorkbookLabel[] = u"Excel:";
inline constexpr char16_t BuilderOpenHint[] = u"F2: Excel Dosyasını Aç";
inline constexpr char16_t MainIdEmpty[] = u"İl Id sahası boş tanımlanamaz !";
inline constexpr char16_t RecordsUnreadable[] = u"Kayıtlara erişim sırasında hata oluştu !";
inline constexpr char16_t WritingXml[] = u"XML dosyası oluşturuluyor...";
inline constexpr char16_t SelectTemplate[] = u"Lütfen şablon dosyası seçiniz !";
inline constexpr char16_t SelectWorkbook[] = u"Lütfen Excel dosyası seçiniz !";

// The template designer and its two dialogs.
inline constexpr char16_t DesignerCaption[] = u"Şablon Düzenleyici";
inline constexpr char16_t DesignerColumns[] = u"Sıra|Açıklama|Saha|Excel Sahası|XML ?|Bağ";
inline constexpr char16_t DesignerSheets[] = u"Excel Sayfaları ve Sahaları";
inline constexpr const auto& DesignerSave = core_texts::ButtonSave;
inline constexpr char16_t ActionAdd[] = u"&Ekle";
inline constexpr char16_t ActionClear[] = u"&Temizle";
inline constexpr char16_t ActionClearAll[] = u"Tü&münü Temizle";
inline constexpr char16_t ActionValues[] = u"&Değerler...";
inline constexpr char16_t ActionDelete[] = u"&Sil";
inline constexpr char16_t ActionRename[] = u"&Adlandır...";
inline constexpr char16_t ConfirmDelete[] = u"Seçili kayıtlar silinecek, emin misiniz ?";
inline constexpr char16_t ConfirmDiscard[] =
    u"Değişiklikleri kayıt etmeden çıkmak istediğinize emin misiniz ?";
inline constexpr char16_t ValuesCaption[] = u"Karşılık Değerleri";
inline constexpr char16_t ValuesInformation[] =
    u"Excel tablosundan gelen değerlere karşılık tanımlanmasını sağlar.";
inline constexpr char16_t ValuesColumns[] = u"Kaynak Değer|Hedef Değer";
inline constexpr char16_t RenameCaption[] = u"Sayfa Adı Değiştir";
inline constexpr char16_t RenameOld[] = u"&Eski İsim:";
inline constexpr char16_t RenameNew[] = u"&Yeni İsim:";
inline constexpr char16_t RenameInformation[] =
    u"Sayfa adlarının topluca ve kolayca değiştirilmesini sağlar.";

} // namespace telvaran::documents_texts
