#include "base/Variant.h"

#include "base/AppError.h"

#include <cmath>
#include <limits>

Currency Currency::fromDouble(double d)
{
    // Currency keeps the value times 10000 as an integer: 1.23456 scales to 12345.6 and rounds to
    // 12346. The bounds are the int64 limits as doubles, so the cast below stays in range, and a
    // NaN fails both comparisons and raises Overflow.
    const double scaled = RoundHalfEven(d * 10000.0);
    if (!(scaled >= -9.2233720368547758e18 && scaled <= 9.2233720368547748e18))
        RaiseError(vberr::Overflow);
    return Currency{static_cast<int64_t>(scaled)};
}

double RoundHalfEven(double d)
{
    // So 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
    return std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
}

std::optional<double> ParseNumericText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() > 2 && t[0] == QLatin1Char('&')) {
        const QChar k = t[1].toUpper();
        bool ok = false;
        qlonglong v = 0;
        if (k == QLatin1Char('H'))
            v = t.mid(2).toLongLong(&ok, 16);
        else if (k == QLatin1Char('O'))
            v = t.mid(2).toLongLong(&ok, 8);
        if (!ok)
            return std::nullopt;
        return static_cast<double>(v);
    }
    // Plain digits, as list keys and counts mostly are, read without the general
    // reader: up to 15 of them the double holds the number exactly.
    if (t.size() <= 15) {
        double whole = 0;
        bool digits = true;
        for (const QChar c : t) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            whole = whole * 10 + (c.unicode() - u'0');
        }
        // A sign, point or blank inside the text ends the loop, so "-5" and "1.5" go to the
        // general reader below.
        if (digits)
            return whole;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);  // C locale: "." decimal, exponent allowed
    if (!ok || std::isnan(d) || std::isinf(d))
        return std::nullopt;
    return d;
}

Variant Variant::fromInt64Checked(int64_t v)
{
    // Within int32 the value becomes a Long. Beyond it, it becomes a Double, which loses digits
    // past 2^53.
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(v));
    return Variant(static_cast<double>(v));
}

Variant Variant::fromInt64Exact(int64_t v)
{
    constexpr int64_t kExactDouble = int64_t(1) << 53;
    // Past ±2^53 a double can no longer hold every integer, so the value is kept as text: 2^53 + 1
    // stays "9007199254740993" rather than rounding to an even neighbour.
    if (v < -kExactDouble || v > kExactDouble)
        return Variant(QString::number(v));
    return fromInt64Checked(v);
}

VarType Variant::type() const
{
    // The cases must follow the order of m_value's alternatives; every index past 8 is an Object.
    switch (m_value.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Integer;
    case 3: return VarType::Long;
    case 4: return VarType::Double;
    case 5: return VarType::Currency;
    case 6: return VarType::Date;
    case 7: return VarType::Boolean;
    case 8: return VarType::String;
    default: return VarType::Object;
    }
}

QString Variant::typeName() const
{
    switch (type()) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::String: return QStringLiteral("String");
    // An Object alternative holding an empty reference is named "Nothing".
    case VarType::Object: return std::get<ObjectRef>(m_value) ? QStringLiteral("Object") : QStringLiteral("Nothing");
    }
    return {};
}

bool Variant::isNumber() const
{
    const auto t = type();
    return t == VarType::Integer || t == VarType::Long || t == VarType::Double || t == VarType::Currency;
}

bool Variant::isNumeric() const
{
    // Empty and Boolean count as numeric. A string counts only if ParseNumericText reads it, so "
    // 12 " and "&HFF" do and "12a" does not.
    if (isNumber() || isBool() || isEmpty())
        return true;
    if (isString())
        return ParseNumericText(std::get<QString>(m_value)).has_value();
    return false;
}

static QString formatDouble(double d)
{
    // Both 0 and -0 give "0".
    if (d == 0)
        return QStringLiteral("0");
    // A whole number below 10^15 is written with all its digits either way; the
    // 15-digit conversion is much the slower (list fills write many numbers).
    if (std::fabs(d) < 1e15 && std::trunc(d) == d)
        return QString::number(static_cast<qlonglong>(d));
    // 0.1 gives "0.1". 1e20 comes out as "1e+20" and 1e-5 as "1e-05"; the block below upper-cases
    // these and pads the exponent to two digits.
    QString s = QString::number(d, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // The runtime writes 1E+20 and 1E-05.
        s = s.toUpper();
        const int e = s.indexOf(QLatin1Char('E'));
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        QChar sign = QLatin1Char('+');
        if (exp.startsWith(QLatin1Char('-')) || exp.startsWith(QLatin1Char('+'))) {
            sign = exp[0];
            exp = exp.mid(1);
        }
        while (exp.size() < 2)
            exp.prepend(QLatin1Char('0'));
        s = mant + QLatin1Char('E') + sign + exp;
    }
    return s;
}

QString Variant::toString() const
{
    switch (type()) {
    case VarType::Empty: return QString(QStringLiteral(""));
    // Null cannot become text, and an Object raises TypeMismatch below; only Empty gives the empty
    // string.
    case VarType::Null: RaiseError(vberr::InvalidUseOfNull);
    case VarType::Integer: return QString::number(std::get<int16_t>(m_value));
    case VarType::Long: return QString::number(std::get<int32_t>(m_value));
    case VarType::Double: return formatDouble(std::get<double>(m_value));
    case VarType::Currency: {
        const int64_t s = std::get<Currency>(m_value).scaled;
        QString text = QString::number(static_cast<qlonglong>(s / 10000));
        // 123450 gives "12" and frac 3450, which is trimmed to ".345". For -5000, s / 10000 is 0
        // and would lose the sign, so the text is set to "-0" before ".5" is added.
        int64_t frac = s % 10000;
        if (frac != 0) {
            if (s < 0 && s / 10000 == 0)
                text = QStringLiteral("-0");
            QString f = QString::number(static_cast<qlonglong>(frac < 0 ? -frac : frac)).rightJustified(4, QLatin1Char('0'));
            while (f.endsWith(QLatin1Char('0')))
                f.chop(1);
            text += QLatin1Char('.') + f;
        }
        return text;
    }
    case VarType::Date: {
        const QDateTime& dt = std::get<QDateTime>(m_value);
        // A date-time at midnight is written as its day alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        // The milliseconds a date-time holds are part of its value: the text
        // finds the same date-time again, as the database's own text does.
        if (dt.time().msec() != 0)
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case VarType::Boolean: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::String: return std::get<QString>(m_value);
    case VarType::Object: RaiseError(vberr::TypeMismatch);
    }
    return {};
}

double Variant::toDouble() const
{
    switch (type()) {
    case VarType::Empty: return 0;
    case VarType::Null: RaiseError(vberr::InvalidUseOfNull);
    case VarType::Integer: return std::get<int16_t>(m_value);
    case VarType::Long: return std::get<int32_t>(m_value);
    case VarType::Double: return std::get<double>(m_value);
    case VarType::Currency: return std::get<Currency>(m_value).toDouble();
    case VarType::Date: {
        // Days since 1899-12-30, as the runtime keeps dates.
        const QDateTime& dt = std::get<QDateTime>(m_value);
        const QDate base(1899, 12, 30);
        const double days = base.daysTo(dt.date());
        const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
        // On or after the base the fraction is added: two days and six hours later gives 2.25.
        // Before the base it is subtracted, so noon on the day before gives -1.5.
        return days >= 0 ? days + frac : days - frac;
    }
    // True is -1, as the runtime's booleans are.
    case VarType::Boolean: return std::get<bool>(m_value) ? -1 : 0;
    case VarType::String: {
        const auto d = ParseNumericText(std::get<QString>(m_value));
        if (!d)
            RaiseError(vberr::TypeMismatch);
        return *d;
    }
    case VarType::Object: RaiseError(vberr::TypeMismatch);
    }
    return 0;
}

int32_t Variant::toInt32() const
{
    if (type() == VarType::Long)
        return std::get<int32_t>(m_value);
    if (type() == VarType::Integer)
        return std::get<int16_t>(m_value);
    // Other types round half to even: 2.5 gives 2 and "3.5" gives 4. Anything outside the int32
    // range raises Overflow, and so does a NaN, which fails both comparisons.
    const double r = RoundHalfEven(toDouble());
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        RaiseError(vberr::Overflow);
    return static_cast<int32_t>(r);
}

int16_t Variant::toInt16() const
{
    if (type() == VarType::Integer)
        return std::get<int16_t>(m_value);
    const double r = RoundHalfEven(toDouble());
    if (!(r >= -32768.0 && r <= 32767.0))
        RaiseError(vberr::Overflow);
    return static_cast<int16_t>(r);
}

Currency Variant::toCurrency() const
{
    if (type() == VarType::Currency)
        return std::get<Currency>(m_value);
    return Currency::fromDouble(toDouble());
}

bool Variant::toBool() const
{
    switch (type()) {
    case VarType::Boolean: return std::get<bool>(m_value);
    case VarType::String: {
        // "true" and " FALSE " match whatever their case. Other text must be a number, where "0"
        // is false and "2" is true. Empty or other text raises TypeMismatch.
        const QString t = std::get<QString>(m_value).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        const auto d = ParseNumericText(t);
        if (!d)
            RaiseError(vberr::TypeMismatch);
        return *d != 0;
    }
    default: return toDouble() != 0;
    }
}

QDateTime Variant::toDate() const
{
    switch (type()) {
    case VarType::Date: return std::get<QDateTime>(m_value);
    case VarType::Null: RaiseError(vberr::InvalidUseOfNull);
    case VarType::String: {
        const QString t = std::get<QString>(m_value).trimmed();
        // The formats are tried in order and the first valid reading wins, so a time with
        // milliseconds is tried before the forms without them.
        for (const char* fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                                "M/d/yyyy h:mm:ss AP", "M/d/yyyy"}) {
            const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
            if (dt.isValid())
                return dt;
        }
        RaiseError(vberr::TypeMismatch);
    }
    case VarType::Object: RaiseError(vberr::TypeMismatch);
    default: {
        const double d = toDouble();
        // Whole days come from floor and the remaining fraction of a day is rounded to
        // milliseconds: 2.25 gives the base plus two days at six o'clock.
        const double days = std::floor(d);
        QDateTime dt(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0));
        return dt.addMSecs(static_cast<qint64>(std::llround(std::fabs(d - days) * 86400000.0)));
    }
    }
}

ObjectRef Variant::toObject() const
{
    if (type() != VarType::Object)
        RaiseError(vberr::ObjectRequired);
    return std::get<ObjectRef>(m_value);
}

std::optional<int> Variant::compare(const Variant& other) const
{
    // With Null on either side there is no order and no equality. equals passes this on.
    if (isNull() || other.isNull())
        return std::nullopt;
    auto sign = [](double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); };
    const bool lText = isString(), rText = other.isString();
    // Two texts compare by UTF-16 code units and case counts: "a" against "B" gives 1.
    if (lText && rText)
        return QString::compare(std::get<QString>(m_value), std::get<QString>(other.m_value), Qt::CaseSensitive) < 0
                   ? -1
                   : (std::get<QString>(m_value) == std::get<QString>(other.m_value) ? 0 : 1);
    // Empty equals only the empty text and sorts before any other text.
    if (isEmpty() && rText)
        return other.toString().isEmpty() ? 0 : -1;
    if (lText && other.isEmpty())
        return toString().isEmpty() ? 0 : 1;
    if (isObject() || other.isObject())
        RaiseError(vberr::TypeMismatch);
    // "10" against 9 gives 1, while "abc" against 9 raises TypeMismatch.
    if (lText || rText) {
        // A number against a text: the text must read as a number.
        const Variant& t = lText ? *this : other;
        const auto d = ParseNumericText(t.toString());
        if (!d)
            RaiseError(vberr::TypeMismatch);
        return lText ? sign(*d, other.toDouble()) : sign(toDouble(), *d);
    }
    // Booleans compare as -1 and 0, dates as day numbers and Empty as 0.
    return sign(toDouble(), other.toDouble());
}

std::optional<bool> Variant::equals(const Variant& other) const
{
    const auto c = compare(other);
    if (!c)
        return std::nullopt;
    return *c == 0;
}

bool Variant::identical(const Variant& other) const
{
    // The alternative and the value must both match, so Integer 1 and Long 1 are not identical,
    // though equals finds them equal.
    return m_value == other.m_value;
}
