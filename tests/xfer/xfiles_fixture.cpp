#include "xfiles_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "xfer/attr.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/recv.h"
#include "xfer/send.h"
#include "xfer/xfiles.h"

static void settings_reset()
{
    int *on[] = {&attr_type_in, &attr_type_out, &attr_date_in, &attr_date_out, &attr_len_in,
                 &attr_len_out, &attr_blk_in, &attr_blk_out, &attr_enc_in, &attr_enc_out,
                 &attr_disp_in, &attr_disp_out, &attr_sysid_in, &attr_sysid_out,
                 &attr_sysinfo_in, &attr_sysinfo_out, &unkcskeep, &keepincomplete,
                 &dispstyle, &xferthermo, &en_cwd};
    for (int *p : on)
        *p = 1;
    int *off[] = {&rcvstdout, &sndstdin, &server, &srvdisplay, &sndkind, &sndmail, &sndprint,
                  &fblksiz, &discardfile, &cxseen, &czseen, &rcvrefused, &ofn1exists,
                  &binrestore, &fncrestore, &resendrcv, &xpktflag, &dispflag, &quiet,
                  &memsrc, &nakstate, &whatdoing, &fcharset, &outopen};
    for (int *p : off)
        *p = 0;
    fncact = 2;
    refusal = -1;
    resendlen = 0;
    sendstart = 0;
    fsize = -1;
    filechars = 0;
    totchars = 0;
    outoldlen = -1;
    dispparm[0] = '\0';
    ofn1[0] = ofn2[0] = '\0';
    filnam[0] = '\0';
    refusedtxt[0] = '\0';
    local = 1;
}

void XferFiles::SetUp()
{
    setenv("TZ", "UTC", 1);
    tzset();
    char buf[4096];
    oldcwd = getcwd(buf, sizeof buf) ? buf : "/";
    dir = scratch_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    xfer_reset();
    settings_reset();
    ASSERT_TRUE(line.open());
    ASSERT_EQ(opentlog("t.log", 0), 1);
}

void XferFiles::TearDown()
{
    zclosefn(ZXINFN);
    zclosefn(ZXOUTFN);
    closelog(LOGD_TRANS);
    settings_reset();
    if (chdir(oldcwd.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << oldcwd;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string XferFiles::tlogtext()
{
    if (fp[ZTLOGFN])
        fflush(fp[ZTLOGFN]);
    std::string all = getfile(dir + "/t.log");
    // the header is three lines: the program, the system, the time
    size_t p = 0;
    for (int i = 0; i < 3 && p != std::string::npos; i++)
        p = all.find('\n', p) + 1;
    return p == std::string::npos || p > all.size() ? "" : all.substr(p);
}

void putfile(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

std::string getfile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return "<none>";
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}
