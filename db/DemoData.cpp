// The demo company's business data, security and registry.
#include "db/DemoParts.h"

#include "db/DemoCompany.h"
#include "db/EmbeddedServer.h"
#include "db/Schema.h"

#include <array>
#include <cmath>
#include <random>

namespace erpdb::demo {

namespace {

// Rounds to whole cents: a cost of 9.99 × 0.62 = 6.1938 is stored as 6.19.
double Money(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// ---- Business data ----------------------------------------------------------

const char* const kBusinessSchema = R"SQL(
CREATE TABLE Customers (
    CustomerID   INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerCode TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    Name         TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    City         TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    State        TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    Phone        TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    CreditLimit  REAL    NOT NULL DEFAULT 0,
    Active       BIT     NOT NULL DEFAULT 1,
    CreatedDate  DATETIME NOT NULL
);
CREATE TABLE Products (
    ProductID    INTEGER PRIMARY KEY AUTOINCREMENT,
    SKU          TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    Name         TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    Category     TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    UnitPrice    REAL    NOT NULL,
    UnitCost     REAL    NOT NULL,
    Discontinued BIT     NOT NULL DEFAULT 0
);
CREATE TABLE Orders (
    OrderID     INTEGER PRIMARY KEY AUTOINCREMENT,
    OrderNumber TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    CustomerID  INTEGER NOT NULL,
    OrderDate   DATETIME NOT NULL,
    Status      TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    SalesRep    TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    LineCount   INTEGER NOT NULL,
    OrderTotal  REAL    NOT NULL
);
CREATE TABLE OrderLines (
    OrderLineID INTEGER PRIMARY KEY AUTOINCREMENT,
    OrderID     INTEGER NOT NULL,
    LineNumber  INTEGER NOT NULL,
    ProductID   INTEGER NOT NULL,
    Quantity    INTEGER NOT NULL,
    UnitPrice   REAL    NOT NULL,
    Discount    REAL    NOT NULL DEFAULT 0,
    LineTotal   REAL    NOT NULL
);
CREATE TABLE Invoices (
    InvoiceID     INTEGER PRIMARY KEY AUTOINCREMENT,
    InvoiceNumber TEXT    NOT NULL COLLATE QUILLON_NOCASE,
    OrderID       INTEGER NOT NULL,
    CustomerID    INTEGER NOT NULL,
    InvoiceDate   DATETIME NOT NULL,
    DueDate       DATETIME NOT NULL,
    Amount        REAL    NOT NULL,
    AmountPaid    REAL    NOT NULL DEFAULT 0,
    Paid          BIT     NOT NULL DEFAULT 0
);
)SQL";

// Made after the rows are in: building an index once is faster than keeping it.
const char* const kBusinessIndexes = R"SQL(
CREATE UNIQUE INDEX Customers_Code ON Customers (CustomerCode);
CREATE UNIQUE INDEX Products_SKU ON Products (SKU);
CREATE UNIQUE INDEX Orders_Number ON Orders (OrderNumber);
CREATE INDEX Orders_CustomerID ON Orders (CustomerID);
CREATE INDEX Orders_OrderDate ON Orders (OrderDate);
CREATE INDEX OrderLines_OrderID ON OrderLines (OrderID);
CREATE INDEX OrderLines_ProductID ON OrderLines (ProductID);
CREATE UNIQUE INDEX Invoices_Number ON Invoices (InvoiceNumber);
CREATE INDEX Invoices_OrderID ON Invoices (OrderID);
CREATE INDEX Invoices_CustomerID ON Invoices (CustomerID);
)SQL";

// The 24 stems and 10 tails give 240 base customer names before numbered repeats begin.
const std::array<const char*, 24> kNameStems = {
    "Acme", "Blue Ridge", "Cedar Valley", "Dunn's", "Evergreen", "Fairview", "Granite", "Harbor Point",
    "Ironwood", "Juniper", "Keystone", "Lakeside", "Maple Leaf", "Northgate", "O'Brien", "Pinecrest",
    "Quarry Hill", "Riverbend", "Summit", "Tidewater", "Union Square", "Valley Forge", "Westfield", "Yellowstone"};
const std::array<const char*, 10> kNameTails = {"Supply",   "Hardware", "Builders",  "Traders", "Plumbing",
                                                "Electric", "Outfitters", "Contractors", "Works", "Home Center"};
// The area code goes into the customer's phone number along with the city and state.
struct Place {
    const char* city;
    const char* state;
    const char* area;
};
const std::array<Place, 16> kPlaces = {{{"Sacramento", "CA", "916"}, {"Fresno", "CA", "559"},
                                        {"San Diego", "CA", "619"},  {"Portland", "OR", "503"},
                                        {"Seattle", "WA", "206"},    {"Spokane", "WA", "509"},
                                        {"Boise", "ID", "208"},      {"Denver", "CO", "303"},
                                        {"Austin", "TX", "512"},     {"Dallas", "TX", "214"},
                                        {"Phoenix", "AZ", "602"},    {"Reno", "NV", "775"},
                                        {"Omaha", "NE", "402"},      {"Chicago", "IL", "312"},
                                        {"Columbus", "OH", "614"},   {"Raleigh", "NC", "919"}}};
const std::array<const char*, 8> kAdjectives = {"Steel",    "Brass",     "Heavy-Duty", "Compact",
                                                "Cordless", "Galvanized", "Insulated", "Premium"};
struct Noun {
    const char* name;
    const char* category;
    double price;
};
// Each of the 16 nouns, combined with the 8 adjectives, gives 128 base product names. The price is
// the base from which each product's price is drawn.
const std::array<Noun, 16> kNouns = {{{"Hammer", "Tools", 18.5},          {"Wrench Set", "Tools", 42.0},
                                      {"Drill", "Power Tools", 89.0},     {"Sander", "Power Tools", 64.0},
                                      {"Hinge", "Hardware", 3.75},        {"Bolt Pack", "Fasteners", 6.2},
                                      {"Wood Screws", "Fasteners", 4.9},  {"Pipe Fitting", "Plumbing", 7.4},
                                      {"Ball Valve", "Plumbing", 15.8},   {"Extension Cord", "Electrical", 21.0},
                                      {"Circuit Breaker", "Electrical", 27.5}, {"Work Gloves", "Safety", 9.99},
                                      {"Safety Glasses", "Safety", 12.5}, {"Paint Roller", "Paint", 8.25},
                                      {"Garden Hose", "Garden", 29.0},    {"Step Ladder", "Tools", 74.0}}};
const std::array<const char*, 5> kSalesReps = {"J. Doe", "A. Smith", "M. Chen", "R. Patel", "L. Garcia"};

}  // namespace

// Creates the business tables, fills them from a seeded generator sized by orderLines, and indexes
// them afterwards. The counts returned are the numbers of rows actually inserted.
BusinessCounts FillBusiness(sqlite3* db, int64_t orderLines)
{
    ExecScript(db, QString::fromUtf8(kBusinessSchema));
    // The generator is fixed-seeded, and std::mt19937's sequence is defined by the standard. The
    // same orderLines therefore yields the same data on every run and platform.
    std::mt19937 rng(20240611u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // pick(n) is in [0, n). chance(p) holds for about p of every 100 calls.
    auto chance = [&](int percent) { return pick(100) < percent; };

    BusinessCounts n;
    // Zero or negative input still produces one order line.
    const int64_t lines = std::max<int64_t>(orderLines, 1);
    // With 30000 lines this gives 2000 customers and 1000 products. With 600 lines, 40 customers
    // and 20 products are raised to the floors of 120 and 96.
    n.customers = std::clamp<int64_t>(lines / 15, 120, 20000);
    n.products = std::clamp<int64_t>(lines / 30, 96, 2000);
    const int maxLinesPerOrder = lines >= 100000 ? 7 : 5;

    // The days the dates are drawn from: 2023-01-01 to 2025-06-30.
    const QDate first(2023, 1, 1);
    // The +1 counts both end days. The 60 extra days let an invoice date (day+3) and a due date
    // (day+33) be indexed for the last order day.
    const int dayCount = static_cast<int>(first.daysTo(QDate(2025, 6, 30))) + 1;
    std::vector<QByteArray> days(static_cast<size_t>(dayCount + 60));
    for (size_t k = 0; k < days.size(); ++k)
        days[k] = first.addDays(static_cast<qint64>(k)).toString(Qt::ISODate).toLatin1();

    char buf[128];
    char buf2[64];
    {
        Insert ins(db, "INSERT INTO Customers (CustomerCode, Name, City, State, Phone, CreditLimit, Active, CreatedDate) "
                       "VALUES (?,?,?,?,?,?,?,?)");
        for (int64_t c = 1; c <= n.customers; ++c) {
            const Place& place = kPlaces[static_cast<size_t>(pick(static_cast<int>(kPlaces.size())))];
            // combo walks the 240 stem/tail pairs and round counts completed walks. Customer 1 is
            // "Acme Supply" and customer 25 is "Acme Hardware". Customer 241 is "Acme Hardware 2":
            // its tail shifts by round and the number is added, so names stay distinct.
            const int64_t combo = (c - 1) % static_cast<int64_t>(kNameStems.size() * kNameTails.size());
            const int64_t round = (c - 1) / static_cast<int64_t>(kNameStems.size() * kNameTails.size());
            // The temporary std::string lives until the end of the full expression, so its c_str()
            // is valid for the whole snprintf call.
            std::snprintf(buf, sizeof buf, "%s %s%s", kNameStems[static_cast<size_t>(combo % kNameStems.size())],
                          kNameTails[static_cast<size_t>((combo / kNameStems.size() + round) % kNameTails.size())],
                          round > 0 ? (std::string(" ") + std::to_string(round + 1)).c_str() : "");
            // Codes are C00001, C00002, and so on. They are distinct, which the unique index built
            // later requires.
            std::snprintf(buf2, sizeof buf2, "C%05lld", static_cast<long long>(c));
            char phone[24];
            std::snprintf(phone, sizeof phone, "(%s) 555-%04d", place.area, pick(10000));
            // The values follow the column order of the statement. The credit limit is a multiple
            // of 2500 from 2500 to 50000, about 92% of customers are active, and creation dates
            // fall in the first 120 days.
            ins.t(buf2).t(buf).t(place.city).t(place.state).t(phone)
                .d(static_cast<double>((1 + pick(20)) * 2500))
                .i(chance(92) ? 1 : 0)
                .t(days[static_cast<size_t>(pick(120))].constData())
                .run();
        }
    }
    // Prices are indexed by product id, so slot 0 is unused. That holds because the table was just
    // created and its AUTOINCREMENT ids start at 1.
    std::vector<double> prices(static_cast<size_t>(n.products) + 1);
    {
        Insert ins(db, "INSERT INTO Products (SKU, Name, Category, UnitPrice, UnitCost, Discontinued) VALUES (?,?,?,?,?,?)");
        const int64_t combos = static_cast<int64_t>(kAdjectives.size() * kNouns.size());
        for (int64_t p = 1; p <= n.products; ++p) {
            // The noun changes fastest, the adjective every 16 products, and the size number every
            // 128. Product 1 is "Steel Hammer", product 17 is "Brass Hammer", and product 129 is
            // "Steel Hammer No. 2" at 1.25 times the price.
            const Noun& noun = kNouns[static_cast<size_t>((p - 1) % kNouns.size())];
            const char* adjective = kAdjectives[static_cast<size_t>(((p - 1) / kNouns.size()) % kAdjectives.size())];
            const int64_t size = (p - 1) / combos;
            if (size > 0)
                std::snprintf(buf, sizeof buf, "%s %s No. %lld", adjective, noun.name, static_cast<long long>(size + 1));
            else
                std::snprintf(buf, sizeof buf, "%s %s", adjective, noun.name);
            std::snprintf(buf2, sizeof buf2, "SKU-%05lld", static_cast<long long>(p));
            // The factor is one of 0.8, 0.9, … 1.3. For example, a Hammer with factor 1.0 and size
            // 0 costs 18.5.
            const double price = Money(noun.price * (0.8 + 0.1 * pick(6)) * (1.0 + 0.25 * static_cast<double>(size)));
            prices[static_cast<size_t>(p)] = price;
            // Cost is 62% of price, and about 6% of products are discontinued.
            ins.t(buf2).t(buf).t(noun.category).d(price).d(Money(price * 0.62)).i(chance(6) ? 1 : 0).run();
        }
    }
    {
        // The three statements are prepared once and reused for every order, line and invoice.
        Insert order(db, "INSERT INTO Orders (OrderNumber, CustomerID, OrderDate, Status, SalesRep, LineCount, OrderTotal) "
                         "VALUES (?,?,?,?,?,?,?)");
        Insert line(db, "INSERT INTO OrderLines (OrderID, LineNumber, ProductID, Quantity, UnitPrice, Discount, LineTotal) "
                        "VALUES (?,?,?,?,?,?,?)");
        Insert invoice(db, "INSERT INTO Invoices (InvoiceNumber, OrderID, CustomerID, InvoiceDate, DueDate, Amount, "
                           "AmountPaid, Paid) VALUES (?,?,?,?,?,?,?,?)");
        // Four of the six entries are 0, so about two lines in three carry no discount.
        static const std::array<double, 6> discounts = {0, 0, 0, 0, 0.05, 0.1};
        struct Line {
            int64_t product;
            int quantity;
            double unitPrice;
            double discount;
            double total;
        };
        std::vector<Line> orderLinesBuf;
        int64_t made = 0;
        while (made < lines) {
            // Capping by the lines still to make ends the loop with exactly `lines` order lines in
            // all.
            const int count = static_cast<int>(std::min<int64_t>(1 + pick(maxLinesPerOrder), lines - made));
            orderLinesBuf.clear();
            double total = 0;
            for (int k = 0; k < count; ++k) {
                Line l;
                l.product = 1 + pick(static_cast<int>(n.products));
                // One line in ten draws a bulk quantity of up to 200. The others draw up to 24.
                l.quantity = 1 + pick(chance(10) ? 200 : 24);
                l.discount = discounts[static_cast<size_t>(pick(static_cast<int>(discounts.size())))];
                // The stored unit price already has the discount applied. The line total is that
                // price times the quantity, rounded to cents.
                l.unitPrice = Money(prices[static_cast<size_t>(l.product)] * (1.0 - l.discount));
                l.total = Money(l.unitPrice * l.quantity);
                total += l.total;
                orderLinesBuf.push_back(l);
            }
            const int64_t orderNo = ++n.orders;
            // The customers inserted above have ids 1 to n.customers in the freshly created table,
            // so every drawn id exists.
            const int64_t customer = 1 + pick(static_cast<int>(n.customers));
            const int day = pick(dayCount);
            const int roll = pick(100);
            // Of every 100 rolls, 20 give Open, 25 Shipped, 45 Invoiced and 10 Cancelled.
            const char* status = roll < 20 ? "Open" : roll < 45 ? "Shipped" : roll < 90 ? "Invoiced" : "Cancelled";
            std::snprintf(buf, sizeof buf, "SO-%07lld", static_cast<long long>(orderNo));
            // The value run() gives back is used as the new order's id and stored in each of its
            // lines.
            const int64_t orderId = order.t(buf).i(customer).t(days[static_cast<size_t>(day)].constData()).t(status)
                                        .t(kSalesReps[static_cast<size_t>(pick(static_cast<int>(kSalesReps.size())))])
                                        .i(count).d(Money(total)).run();
            int lineNo = 0;
            for (const Line& l : orderLinesBuf)
                line.i(orderId).i(++lineNo).i(l.product).i(l.quantity).d(l.unitPrice).d(l.discount).d(l.total).run();
            made += count;
            // Only "Invoiced" begins with 'I', so only those orders get an invoice, numbered
            // INV-0000001 upwards.
            if (status[0] == 'I') {
                ++n.invoices;
                std::snprintf(buf, sizeof buf, "INV-%07lld", static_cast<long long>(n.invoices));
                const int payRoll = pick(100);
                const double amount = Money(total);
                // Of every 100 invoices, 65 are paid in full, 15 half and 20 not at all. Paid is
                // set only when the payment reaches the amount.
                const double paid = payRoll < 65 ? amount : payRoll < 80 ? Money(amount / 2) : 0.0;
                // The invoice is dated three days after the order and falls due 30 days after the
                // invoice.
                invoice.t(buf).i(orderId).i(customer).t(days[static_cast<size_t>(day + 3)].constData())
                    .t(days[static_cast<size_t>(day + 33)].constData()).d(amount).d(paid)
                    .i(paid >= amount ? 1 : 0).run();
            }
        }
        // made equals lines here, because the last order's line count was capped.
        n.lines = made;
    }
    // Every code column was generated distinct, so the unique indexes can be built over the filled
    // tables.
    ExecScript(db, QString::fromUtf8(kBusinessIndexes));
    return n;
}

// ---- Security, registry, masters --------------------------------------------

namespace {

struct SecuredObject {
    const char* id;
    const char* description;
};
const std::array<SecuredObject, 11> kSecuredObjects = {{
    {"QuillonAllViews", "All Views"},
    {"QuillonMyViews", "My Views"},
    {"QuillonCreateSQLViews", "Create SQL Views"},
    {"QuillonImportColumns", "Import View Columns"},
    {"CoExportLists", "Export Lists to Excel"},
    {"CoExportListsPassSQLConnection", "Keep the SQL Connection in Exported Lists"},
    {"ArCustomers", "Customers"},
    {"SoOrders", "Sales Orders"},
    {"InProducts", "Products"},
    {"ArInvoices", "Invoices"},
    {"LdViewCatalog", "View Catalogue"},
}};


}  // namespace

// Fills users, groups, secured objects and rights. Each password is stored enciphered with the
// user's id as well as the password.
void FillSecurity(sqlite3* db)
{
    {
        Insert ins(db, "INSERT INTO CoUsers (UserID, UserName, Password) VALUES (?,?,?)");
        for (const DemoUser& u : DemoUsers())
            ins.t(u.userId).t(u.userName).t(UserPasswordCipher(QLatin1String(u.userId), QLatin1String(u.password))).run();
    }
    // One user belongs to both groups, so both groups' rights apply to that user.
    ExecScript(db, QStringLiteral("INSERT INTO CoUserGroups (GroupID, UserID) VALUES "
                                  "('admins', 'asmith'), ('users', 'jdoe'), ('users', 'guest'), ('users', 'asmith');"));
    {
        Insert ins(db, "INSERT INTO CoSecuredObjects (SecuredObjectID, Description) VALUES (?,?)");
        for (const SecuredObject& o : kSecuredObjects)
            ins.t(o.id).t(o.description).run();
    }
    // isGroup is 1 when principal names a group from CoUserGroups, and 0 when it names a user id.
    struct Right {
        const char* object;
        const char* principal;
        int isGroup;
        int rights;
    };
    static const Right rights[] = {
        // The group 'admins': everything.
        {"QuillonAllViews", "admins", 1, 15}, {"QuillonMyViews", "admins", 1, 15},
        {"QuillonCreateSQLViews", "admins", 1, 15}, {"QuillonImportColumns", "admins", 1, 15},
        {"CoExportLists", "admins", 1, 15}, {"CoExportListsPassSQLConnection", "admins", 1, 15},
        {"ArCustomers", "admins", 1, 15}, {"SoOrders", "admins", 1, 15}, {"InProducts", "admins", 1, 15},
        {"ArInvoices", "admins", 1, 15}, {"LdViewCatalog", "admins", 1, 15},
        // The group 'users': to see the business bases.
        {"ArCustomers", "users", 1, 1}, {"SoOrders", "users", 1, 1}, {"InProducts", "users", 1, 1},
        {"LdViewCatalog", "users", 1, 1},
        // An ordinary user: all views to see and to make views from, his own views, export.
        {"QuillonAllViews", "jdoe", 0, 3}, {"QuillonMyViews", "jdoe", 0, 15}, {"CoExportLists", "jdoe", 0, 1},
        {"ArInvoices", "jdoe", 0, 1},
        // A user without All Views: only his My Views.
        {"QuillonMyViews", "guest", 0, 1},
    };
    // CompanyID is NULL for every right inserted here.
    Insert ins(db, "INSERT INTO CoSecuredObjectRights (SecuredObjectID, CompanyID, PrincipalID, IsGroup, Rights) "
                   "VALUES (?,NULL,?,?,?)");
    for (const Right& r : rights)
        ins.t(r.object).t(r.principal).i(r.isGroup).i(r.rights).run();
}

// The registry value rows refer to the fixed key ids 1 and 2 inserted by the same script, which is
// why those keys are given explicit ids.
void FillRegistry(sqlite3* db)
{
    ExecScript(db, QStringLiteral(
                       "INSERT INTO CoRegKeys (KeyID, ParentID, Name) VALUES (1, NULL, 'System'), (2, NULL, 'Config');\n"
                       "INSERT INTO CoRegValues (KeyID, Name, Type, Value) VALUES\n"
                       "  (1, 'Version', 'S', '7.6.5 / 7.6.0'),\n"
                       "  (2, 'ExcelExportAuthMethod', 'I4', '1');\n"
                       "INSERT INTO GLBranches (BranchID, BranchName) VALUES (1, 'Main Branch');\n"
                       "INSERT INTO LdMaster (MasterID, MasterName, MasterValue) VALUES (1, 'OpeningLinkedViews', '1');\n"
                       "INSERT INTO LdSQLViewApplications (SQLViewApplicationID, ApplicationName) VALUES\n"
                       "  (1, 'Reporting'), (2, 'Data Warehouse');\n"
                       "INSERT INTO LdColumnFunctions (ColumnFunctionID, ColumnFunction, FunctionTemplate, "
                       "ResultDataType, DisplayTemplate) VALUES\n"
                       "  (1, 'Sum', 'SUM(%COL%)', NULL, 'Sum of %NAME%'),\n"
                       "  (2, 'Average', 'AVG(%COL%)', NULL, 'Average of %NAME%'),\n"
                       "  (3, 'Count', 'COUNT(%COL%)', 'int', 'Count of %NAME%'),\n"
                       "  (4, 'Minimum', 'MIN(%COL%)', NULL, 'Minimum of %NAME%'),\n"
                       "  (5, 'Maximum', 'MAX(%COL%)', NULL, 'Maximum of %NAME%');\n"
                       "INSERT INTO ListDialogTypes (DialogType, SQLSelect, SQLFrom, SQLFromEx, ColumnString, IsProcType) "
                       "VALUES ('Customers', 'SELECT c.CustomerID, c.Name, c.City', 'FROM Customers c', '', "
                       "'Customer,0,City,0,', 0);\n"));
}

}  // namespace erpdb::demo
