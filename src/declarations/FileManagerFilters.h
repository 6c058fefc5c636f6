#pragma once

// The file manager's filter controls as values: what the arguments put in them, which of them
// may be used (the chain day → month → year of each side, the exclusive tax and identity
// numbers), and the store filter a query reads with. The window shows these values and passes
// each change of the user back through the setters.
#include "declarations/DeclarationStoreReader.h"

#include <QString>
#include <QStringList>

namespace telvaran {

class TGibKeys;

// How the file manager was asked to open: the e-declaration command's keys (operation "8") or
// all empty (tray menu).
struct TFileManagerArgs {
    QString UserCode, PassWord1, PassWord2;
    QString Beyanname, Indir;
    QString BitisYil, BitisAy, BitisGun;
    QString BaslangicYil, BaslangicAy, BaslangicGun;
    QString Tarih, Durum, Kaynak;
    QString VergiNo, TCKimlikNo;

    static TFileManagerArgs FromKeys(const TGibKeys& Keys);
};

// Item indexes of the lists.
enum class TTarih { None = 0, Upload = 1, Period = 2 };
inline constexpr int kFirstYear = 2004;

// Item texts of the lists, in order.
QStringList KaynakItems();
QStringList DurumItems();
QStringList ListeleIndirItems();
QStringList TarihItems();
QStringList DayItems();                    // "", "01" … "31"
QStringList MonthItems();                  // "", "Ocak" … "Aralık"
QStringList YearItems(int CurrentYear);    // "", "2004" … current year
QStringList BeyannameItems();              // "", "VL: Vergi Levhası", then "code: title"
// The code of a declaration item: the text before ":"; empty for the empty item.
QString BeyannameCodeOf(const QString& Item);
inline constexpr char16_t kTaxPlateCode[] = u"VL";

class TFileManagerFilters {
public:
    struct Side {
        int Day = 0;   // 0 empty, 1..31
        int Month = 0; // 0 empty, 1..12
        int Year = 0;  // 0 empty, else year - 2003
        bool DayEnabled = false;
        bool MonthEnabled = false;
        bool YearEnabled = false;
    };

    // The lists as the arguments fill them (wrong or unknown values leave a list empty), then the
    // enabled states.
    void Apply(const TFileManagerArgs& Args, int CurrentYear);

    // The user's changes; each applies its rules at once.
    void SetVergiNo(const QString& Value);
    void SetTCKimlikNo(const QString& Value);
    void SetTarih(int Index);
    void SetDay(bool Start, int Index);
    void SetMonth(bool Start, int Index);
    void SetYear(bool Start, int Index);
    void SetBeyanname(int Index) { Beyanname = Index; }
    void SetKaynak(int Index) { Kaynak = Index; }
    void SetDurum(int Index) { Durum = Index; }
    void SetListeleIndir(int Index) { ListeleIndir = Index; }

    // Recomputes the enabled states of the date lists and of the two numbers from the values.
    void ApplyRules();
    // What a query does before it reads: an empty "Tarih" becomes the period; a month without a
    // year takes the first year (start) or the current one (end).
    void ApplyQueryDefaults(int CurrentYear);
    // The filter of a query on the current values.
    TStoreFilter StoreFilter() const;
    // The chosen declaration code; empty when none (or the tax plate, "VL").
    QString BeyannameCode() const;

    QString VergiNo;
    QString TCKimlikNo;
    bool VergiNoEnabled = true;
    bool TCKimlikNoEnabled = true;
    int Kaynak = 0;
    int Durum = 0;
    int Beyanname = 0;
    int ListeleIndir = 0;
    int Tarih = 0;
    Side Start;
    Side End;
    int YearCount = 0; // items of the year lists beyond the empty one

private:
    void applySideRules(Side& S);
};

// The digits a mask of Length digits lets through.
QString MaskedDigits(const QString& Text, int Length);

} // namespace telvaran
