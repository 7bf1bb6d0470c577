// The display and Direct3D lines of the machine report, and the display driver's interface version.
#include <sstream>

#include "platform/dd_fixture.h"

namespace {

class DDReportTest : public DDFixture {
 protected:
  // The lines from the display report on (the start of the layer writes its own before).
  std::vector<std::string> ReportLines() {
    std::string report = ReadFile("Report_Game.txt");
    std::istringstream in(report.substr(std::min(report.find("Mode : "), report.size())));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(DDReportTest, Direct3DInAWindowWritesTheDiagnosticsAdapterAndUsageLines) {
  ASSERT_TRUE(Start(true, 32));
  ASSERT_TRUE(WriteDisplayReport(true));
  std::vector<std::string> lines = ReportLines();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Mode : Window");
  EXPECT_EQ(lines[1], "Bpp : 32");
  EXPECT_EQ(lines[2], "DirectX 9.0c");
  EXPECT_EQ(lines[3].rfind("TextureMem : ", 0), 0u);
  EXPECT_EQ(lines[4], "---デバイス0");
  EXPECT_EQ(lines[5], "Description : Software pixel engine");
  EXPECT_EQ(lines[6].rfind("Driver : korvanth-pixel ", 0), 0u);
  EXPECT_EQ(lines[7], "TextureMaxSize : (4096,4096)");
  EXPECT_EQ(lines[8].rfind("TextureMaxBlend : (", 0), 0u);
  // Eleven usage lines close the adapter, each with a surface and a texture cell.
  ASSERT_GE(lines.size(), 11u);
  std::vector<std::string> usage(lines.end() - 11, lines.end());
  const char* labels[] = {"AU", "DE", "DM", "DO", "DY", "NP", "PO", "RT", "RE", "SO", "WR"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(usage[i].rfind(std::string(labels[i]) + "-SU", 0), 0u) << usage[i];
  EXPECT_EQ(usage[8], "RE-SU○ RE-TE○ ");    // a render target of the display format is offered
  EXPECT_EQ(usage[1], "DE-SU× DE-TE× ");    // no depth buffer
}

TEST_F(DDReportTest, DirectDrawWritesVideoMemoryAndRefreshRateButNoDirect3DLines) {
  ASSERT_TRUE(Start(false, 16));
  ASSERT_TRUE(WriteDisplayReport(true));
  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Bpp : 16");
  EXPECT_EQ(lines[2].rfind("VRAM Total : ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("VRAM Free : ", 0), 0u);
  EXPECT_EQ(lines[4], "RR : 60");
  FILE* fp = nullptr;
  ASSERT_EQ(fopen_s(&fp, "Report_Game.txt", "rt+"), 0);
  EXPECT_FALSE(WriteD3DReport(fp, false));
  fclose(fp);
}

TEST(DDIVersion, ReadFromTheDiagnosticsOnlyBeforeWindows6) {
  struct Case {
    unsigned major, minor;
    const char* text;
    int version;
  } cases[] = {{6, 0, "1", 9},      {10, 0, "7", 9},        {5, 1, "9.00.1234", 9}, {5, 1, "9", 9},
               {5, 1, "11.2", 11},  {5, 1, "Unknown", 99999}, {5, 1, "", 99999},    {5, 1, "0.5", 99999}};
  for (const Case& c : cases) {
    wincontrol::reset();
    wincontrol::set_windows_version(c.major, c.minor);
    wincontrol::set_display_ddi_version_text(c.text);
    int providers = wincontrol::dxdiag_providers_created();
    EXPECT_EQ(GetDDIVersion(), c.version) << c.major << "." << c.minor << " " << c.text;
    EXPECT_EQ(wincontrol::dxdiag_providers_created() - providers, c.major >= 6 ? 0 : 1) << c.text;
  }
  wincontrol::reset();
}

}  // namespace
