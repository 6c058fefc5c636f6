#pragma once

// UNO helpers of the spreadsheet layer; only its own .cpp files include this (the generated API
// headers are private to the documents library).

#include <QString>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <initializer_list>
#include <rtl/ustring.hxx>

namespace telvaran::office {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using rtl::OUString;

inline OUString ou(const QString& text) {
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()), static_cast<sal_Int32>(text.size()));
}
inline QString qs(const OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// The public SDK headers lack Sequence's initializer-list constructor.
inline Sequence<css::beans::PropertyValue> Args(std::initializer_list<css::beans::PropertyValue> values) {
    Sequence<css::beans::PropertyValue> result(static_cast<sal_Int32>(values.size()));
    sal_Int32 i = 0;
    for (const auto& value : values)
        result.getArray()[i++] = value;
    return result;
}
template <typename T> css::beans::PropertyValue PV(const char* name, const T& value) {
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value <<= value;
    return property;
}

// This process's own UNO runtime, made once; empty when it cannot be made.
Reference<css::uno::XComponentContext> LocalContext();

// file:// URL of a native path.
OUString FileUrl(const QString& nativePath);

} // namespace telvaran::office
