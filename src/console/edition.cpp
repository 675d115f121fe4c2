/*
 * Describes two console programs as constant data, each function handing out one shared Edition
 * that pairs a receiver side with its keywords, page texts and channel limit.
 */
#include "console/edition.h"

namespace rx {

const Edition& full_edition() {
  // Built on the first call and kept until exit, so the returned reference stays valid. PageLayout
  // fields not named here, such as corrections_channels, take that struct's defaults; changing a
  // default there changes this program.
  static const Edition edition{
      .receiver = full_receiver_edition(),
      .keywords = KeywordTable(),
      .pages =
          PageLayout{
              .banner = {"     rxconsole - Receiver Console\r\n", "       Part No.  RXC-0800\r\n",
                         "       Version      7\r\n", "       Rev          0\r\n",
                         "       Release Date 10 Nov 94\r\n\r\n"},
              .six_channel_selection = {"               SVIDs\r\n",
                                        "      Ch1 Ch2 Ch3 Ch4 Ch5 Ch6\r\n\r\n", false},
              .six_channel_ure_heading = "CHN   1   2   3   4   5   6\r\nURE",
          },
      .most_channels = 8,
  };
  return edition;
}

const Edition& six_channel_edition() {
  // The limit of 6 fails both tests in Edition (6 > 6, 6 == 8), so channel_prompt() and
  // eight_channel() are false; the full program's 8 passes both.
  static const Edition edition{
      .receiver = six_channel_receiver_edition(),
      .keywords = KeywordTable::six_channel(),
      .pages =
          PageLayout{
              .banner = {"     rxconsole6 - Receiver Console\r\n", "       Part No.  RXC-0600\r\n",
                         "       Version      5\r\n", "       Rev          3\r\n",
                         "       Release Date 05 Apr 94\r\n\r\n"},
              .six_channel_selection = {"              SVIDs\r\n",
                                        "        Ch1  Ch2  Ch3  Ch4  Ch5  Ch6\r\n\r\n", true},
              .six_channel_ure_heading = "      CHN   1   2   3   4   5   6\r\n      URE",
              .two_line_satellite_counts = true,
              .fixed_selection_counts = true,
              .older_range_columns = true,
              .corrections_channels = 6,
          },
      .most_channels = 6,
  };
  return edition;
}

}  // namespace rx
