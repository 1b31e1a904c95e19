// What Windows reads from our programs' files without running them (Explorer's properties, the
// icon, the loader's manifest), read back from the built .exe files through the system.

#include <QDir>
#include <QTest>

#include <windows.h>

namespace {

// The built program, as this system names it; a cross build run under Wine sees the build's
// Linux path on drive Z:.
QString program(const char *built)
{
    const QString path = QString::fromUtf8(built);
    return QDir::toNativeSeparators(path.startsWith(u'/') ? QStringLiteral("Z:") + path : path);
}

class Module
{
public:
    explicit Module(const QString &path)
        : m_module(::LoadLibraryExW(reinterpret_cast<const wchar_t *>(path.utf16()), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~Module()
    {
        if (m_module)
            ::FreeLibrary(m_module);
    }
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;
    [[nodiscard]] bool loaded() const { return m_module != nullptr; }

    // The bytes of one resource; empty when there is none.
    [[nodiscard]] QByteArray resource(LPCWSTR type, LPCWSTR name) const
    {
        HRSRC found = ::FindResourceW(m_module, name, type);
        if (!found)
            return {};
        HGLOBAL data = ::LoadResource(m_module, found);
        const void *bytes = data ? ::LockResource(data) : nullptr;
        if (!bytes)
            return {};
        return QByteArray(static_cast<const char *>(bytes), qsizetype(::SizeofResource(m_module, found)));
    }

private:
    HMODULE m_module;
};

quint32 le(const QByteArray &b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// A string of the version information, in the language block the programs use; null if none.
QString versionString(const QString &path, const QString &name)
{
    const auto *file = reinterpret_cast<const wchar_t *>(path.utf16());
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file, &ignored);
    QByteArray info(qsizetype(size), '\0');
    if (!size || !::GetFileVersionInfoW(file, 0, size, info.data()))
        return {};
    const QString key = QStringLiteral("\\StringFileInfo\\040904B0\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.constData(), reinterpret_cast<const wchar_t *>(key.utf16()),
                          &value, &length) ||
        !value)
        return {};
    const auto *text = static_cast<const char16_t *>(value);
    return QString::fromUtf16(text, length && text[length - 1] == 0 ? length - 1 : length);
}

} // namespace

class TestExeResources : public QObject
{
    Q_OBJECT

private slots:
    void programs_data();
    void manifestSaysLongPathAware_data() { programs_data(); }
    void manifestSaysLongPathAware();
    void versionInformation_data() { programs_data(); }
    void versionInformation();
    void iconInFullColour_data() { programs_data(); }
    void iconInFullColour();
};

void TestExeResources::programs_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("veltrix.exe") << program(VELTRIX_EDITOR);
    QTest::newRow("veltrix-cli.exe") << program(VELTRIX_CLI);
}

void TestExeResources::manifestSaysLongPathAware()
{
    QFETCH(QString, path);
    const Module exe(path);
    QVERIFY2(exe.loaded(), qPrintable(path));
    const QString manifest = QString::fromUtf8(exe.resource(RT_MANIFEST, MAKEINTRESOURCEW(1)));
    QVERIFY(!manifest.isEmpty());
    // In the 2016 settings' namespace, inside the application's windowsSettings.
    const QString element = QStringLiteral(
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
        "</longPathAware>");
    const qsizetype settings = manifest.indexOf(QStringLiteral("<windowsSettings>"));
    const qsizetype at = manifest.indexOf(element);
    QVERIFY2(settings >= 0 && at > settings &&
                 at < manifest.indexOf(QStringLiteral("</windowsSettings>"), settings),
             qPrintable(manifest));
}

void TestExeResources::versionInformation()
{
    QFETCH(QString, path);
    const QString copyright = versionString(path, QStringLiteral("LegalCopyright"));
    QVERIFY2(copyright.startsWith(QStringLiteral("Copyright 2026 The Veltrix developers")),
             qPrintable(copyright));
    QVERIFY2(copyright.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(copyright));
    QCOMPARE(versionString(path, QStringLiteral("ProductName")), QStringLiteral("Veltrix"));
    QCOMPARE(versionString(path, QStringLiteral("FileVersion")), QStringLiteral("2.0"));
    QCOMPARE(versionString(path, QStringLiteral("ProductVersion")), QStringLiteral("2.0"));
    QCOMPARE(versionString(path, QStringLiteral("OriginalFilename")),
             QDir(path).dirName());
    QVERIFY(versionString(path, QStringLiteral("FileDescription")).startsWith(u"Veltrix 2.0 "));
    // The project is no company.
    QVERIFY(versionString(path, QStringLiteral("CompanyName")).isNull());
}

// The icon group: 16 to 256 pixels, 32 bits each; the largest a PNG, the others bitmaps of
// 32 bits.
void TestExeResources::iconInFullColour()
{
    QFETCH(QString, path);
    const Module exe(path);
    QVERIFY2(exe.loaded(), qPrintable(path));
    const QByteArray group = exe.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    QVERIFY(group.size() >= 6);
    QCOMPARE(le(group, 2, 2), 1u);
    const int count = int(le(group, 4, 2));
    QCOMPARE(group.size(), 6 + 14 * count);
    QList<int> sizes;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 14 * i;
        const int size = quint8(group[entry]) == 0 ? 256 : quint8(group[entry]);
        sizes << size;
        QCOMPARE(le(group, entry + 6, 2), 32u); // bits a pixel
        const quint16 id = quint16(le(group, entry + 12, 2));
        const QByteArray image = exe.resource(RT_ICON, MAKEINTRESOURCEW(id));
        QCOMPARE(quint32(image.size()), le(group, entry + 8, 4));
        if (size == 256) {
            QVERIFY(image.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
            continue;
        }
        QCOMPARE(le(image, 0, 4), 40u);                // BITMAPINFOHEADER
        QCOMPARE(le(image, 4, 4), quint32(size));
        QCOMPARE(le(image, 14, 2), 32u);
    }
    QCOMPARE(sizes, QList<int>({16, 24, 32, 48, 64, 256}));
}

QTEST_GUILESS_MAIN(TestExeResources)
#include "tst_exeresources.moc"
