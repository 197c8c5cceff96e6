// The NetBIOS layer itself, through its two libraries as a program binds
// them: what RESET grants, names held here and elsewhere, calls answered
// and refused, messages kept whole across a session, hang-ups seen by the
// other side, the limit of commands, and cancels. Adapters 1 to 3 only:
// adapter 0 is the program's.
#include "localnet.h"

#include <dlfcn.h>
#include <sys/wait.h>

#include "platform/nbif.h"

namespace {

std::string builddir()
{
    std::string d = PALVEX_BIN;
    return d.substr(0, d.rfind('/') + 1);
}

// One library's entries, loaded once for the test program.
struct nblib {
    netbios_fn netbios = nullptr;
    netbiosopen_fn open = nullptr;
    netbiosclose_fn close = nullptr;
    netbiossubmit_fn submit = nullptr;
    netbiosenum_fn enumerate = nullptr;
    static nblib &acsnetb()
    {
        static nblib l = load("ACSNETB.DLL");
        return l;
    }
    static nblib &netapi()
    {
        static nblib l = load("NETAPI.DLL");
        return l;
    }
    static nblib load(const char *file)
    {
        nblib l;
        void *h = dlopen((builddir() + file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return l;
        l.netbios = (netbios_fn)dlsym(h, "NETBIOS");
        l.open = (netbiosopen_fn)dlsym(h, "NETBIOSOPEN");
        l.close = (netbiosclose_fn)dlsym(h, "NETBIOSCLOSE");
        l.submit = (netbiossubmit_fn)dlsym(h, "NETBIOSSUBMIT");
        l.enumerate = (netbiosenum_fn)dlsym(h, "NETBIOSENUM");
        return l;
    }
};

// A block of the test's own: a command, its names and buffer, and the
// completion of a no-wait form seen through the post routine.
struct block {
    NCB n{};
    static void posted(NCB *ncb) { __atomic_store_n(&ncb->ncb_cmd_cplt, 0xEE, __ATOMIC_RELEASE); }
    block(int cmd, int adapter, const char *name = nullptr, const char *call = nullptr)
    {
        n.ncb_command = (uint8_t)cmd;
        n.ncb_lana_num = (uint8_t)adapter;
        if (name)
            setname(n.ncb_name, name);
        if (call)
            setname(n.ncb_callname, call);
        n.ncb_post.routine = posted;
    }
    static void setname(char *field, const char *name)
    {
        memset(field, ' ', NBNAMESIZ);
        memcpy(field, name, strlen(name) < NBNAMESIZ ? strlen(name) : NBNAMESIZ);
    }
    bool wait(int ms = 5000)
    {
        return waitfor([&] { return ncb_rc(&n) != NRC_PENDING; }, ms);
    }
    int rc() const { return ncb_rc(&n); }
};

struct nbadapter : rundirfixture {
    nblib &lib = nblib::acsnetb();
    int adapter = 2;
    void SetUp() override
    {
        rundirfixture::SetUp();
        ASSERT_NE(lib.netbios, nullptr) << "ACSNETB.DLL beside the program";
        reset(8, 16, 8);
    }
    void TearDown() override
    {
        block r(NB_RESET, adapter);
        r.n.ncb_lsn = 255;
        lib.netbios(&r.n);
        rundirfixture::TearDown();
    }
    unsigned reset(int sess, int cmds, int names, NCB *out = nullptr)
    {
        block r(NB_RESET, adapter);
        r.n.ncb_callname[0] = (char)sess;
        r.n.ncb_callname[1] = (char)cmds;
        r.n.ncb_callname[2] = (char)names;
        unsigned rc = lib.netbios(&r.n);
        if (out)
            *out = r.n;
        return rc;
    }
    unsigned addname(const char *name)
    {
        block b(NB_ADDNAME, adapter, name);
        return lib.netbios(&b.n);
    }
    // A session between two of our names: the LISTEN's side and the CALL's side.
    bool session(const char *srv, const char *cli, int *lsnsrv, int *lsncli)
    {
        if (addname(srv) || addname(cli))
            return false;
        block l(NB_LISTEN | NB_NOWAIT, adapter, srv, "*");
        block c(NB_CALL, adapter, cli, srv);
        if (lib.netbios(&l.n) != 0 || lib.netbios(&c.n) != 0 || !l.wait() || l.rc() != 0)
            return false;
        *lsnsrv = l.n.ncb_lsn;
        *lsncli = c.n.ncb_lsn;
        return std::string(l.n.ncb_callname, NBNAMESIZ).rfind(cli, 0) == 0;
    }
    unsigned send(int lsn, const std::string &data)
    {
        block s(NB_SEND, adapter);
        s.n.ncb_lsn = (uint8_t)lsn;
        s.n.ncb_buffer = (unsigned char *)data.data();
        s.n.ncb_length = (uint16_t)data.size();
        return lib.netbios(&s.n);
    }
    // One RECEIVE into a buffer of room bytes: its return code and data.
    std::pair<unsigned, std::string> receive(int lsn, int room)
    {
        std::string buf((size_t)room, '\0');
        block r(NB_RECEIVE, adapter);
        r.n.ncb_lsn = (uint8_t)lsn;
        r.n.ncb_buffer = (unsigned char *)buf.data();
        r.n.ncb_length = (uint16_t)room;
        unsigned rc = lib.netbios(&r.n);
        return {rc, buf.substr(0, r.n.ncb_length)};
    }
    int statestate(const char *name)
    {
        unsigned char st[40] = {};
        block b(NB_SESSSTATUS, adapter, name);
        b.n.ncb_buffer = st;
        b.n.ncb_length = sizeof st;
        unsigned rc = lib.netbios(&b.n);
        return rc == 0 || rc == NRC_INCOMP ? st[5] : -(int)rc;
    }
};

}

// Catches grants above what was asked or the adapter holds, commands taken
// on an adapter never reset, and adapters that do not exist.
TEST_F(nbadapter, ResetGrantsAndRefusals)
{
    NCB got;
    ASSERT_EQ(reset(255, 255, 255, &got), 0u);
    EXPECT_EQ((uint8_t)got.ncb_name[0], 64);
    EXPECT_EQ((uint8_t)got.ncb_name[1], 255);
    EXPECT_EQ((uint8_t)got.ncb_name[2], 64);
    ASSERT_EQ(reset(2, 32, 2, &got), 0u);
    EXPECT_EQ((uint8_t)got.ncb_name[0], 2);
    EXPECT_EQ((uint8_t)got.ncb_name[1], 32);
    EXPECT_EQ((uint8_t)got.ncb_name[2], 2);

    block other(NB_ADDNAME, 3, "x");
    EXPECT_EQ(lib.netbios(&other.n), (unsigned)NRC_ENVNOTDEF);
    block none(NB_ADDNAME, 7, "x");
    EXPECT_EQ(lib.netbios(&none.n), (unsigned)NRC_BRIDGE);
}

// Catches a name taken twice here, a name another program holds taken
// again, and a name table that grows past its grant.
TEST_F(nbadapter, NamesHereAndElsewhere)
{
    EXPECT_EQ(addname("alpha"), 0u);
    EXPECT_EQ(addname("alpha"), (unsigned)NRC_DUPNAME);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(addname(("n" + std::to_string(i)).c_str()), 0u);
    EXPECT_EQ(addname("onetoomany"), (unsigned)NRC_NAMTFUL);
    block del(NB_DELETENAME, adapter, "alpha");
    EXPECT_EQ(lib.netbios(&del.n), 0u);
    EXPECT_EQ(lib.netbios(&del.n), (unsigned)NRC_NOWILD);

    // Another program holds "held" on the same adapter.
    std::string dir = rundir;
    peerspec holder{{"-Y", "-N", std::to_string(adapter)}, scratch_dir(),
                    netcommands({"set network netbios held", "echo holding", "set host *", "receive"}), "",
                    {"XDG_RUNTIME_DIR=" + dir}};
    peer p;
    ASSERT_TRUE(p.start(holder));
    ASSERT_TRUE(waitfor(p, "holding")) << p.output();
    EXPECT_EQ(addname("held"), (unsigned)NRC_INUSE);
    kill(p.pid, SIGKILL);
    p.wait();
    EXPECT_EQ(addname("held"), 0u) << "a name held by a program that has gone is free";
}

// Catches calls that reach nobody reported as sessions, a call answered
// without a LISTEN, messages run together or cut without NRC_INCOMP, and a
// hang-up the other side never learns of.
TEST_F(nbadapter, CallsMessagesAndHangUps)
{
    ASSERT_EQ(addname("caller"), 0u);
    block nobody(NB_CALL, adapter, "caller", "nobody");
    EXPECT_EQ(lib.netbios(&nobody.n), (unsigned)NRC_NOCALL);
    ASSERT_EQ(addname("deaf"), 0u);
    block deaf(NB_CALL, adapter, "caller", "deaf");
    EXPECT_EQ(lib.netbios(&deaf.n), (unsigned)NRC_REMTFUL);

    int ls, lc;
    ASSERT_TRUE(session("server", "client", &ls, &lc));
    EXPECT_EQ(statestate("server"), NBSS_ESTABLISHED);
    for (const char *m : {"a", "bb", "ccc"})
        EXPECT_EQ(send(lc, m), 0u);
    for (const char *m : {"a", "bb", "ccc"}) {
        auto r = receive(ls, 100);
        EXPECT_EQ(r.first, 0u);
        EXPECT_EQ(r.second, m);
    }
    std::string big(100, 'z');
    big[0] = 'A';
    big[99] = 'Z';
    ASSERT_EQ(send(ls, big), 0u);
    auto r1 = receive(lc, 40), r2 = receive(lc, 40), r3 = receive(lc, 40);
    EXPECT_EQ(r1.first, (unsigned)NRC_INCOMP);
    EXPECT_EQ(r2.first, (unsigned)NRC_INCOMP);
    EXPECT_EQ(r3.first, 0u);
    EXPECT_EQ(r1.second + r2.second + r3.second, big);

    block pending(NB_RECEIVE | NB_NOWAIT, adapter);
    std::string buf(50, '\0');
    pending.n.ncb_lsn = (uint8_t)ls;
    pending.n.ncb_buffer = (unsigned char *)buf.data();
    pending.n.ncb_length = 50;
    ASSERT_EQ(lib.netbios(&pending.n), 0u);
    EXPECT_EQ(pending.rc(), NRC_PENDING);
    block hang(NB_HANGUP, adapter);
    hang.n.ncb_lsn = (uint8_t)lc;
    EXPECT_EQ(lib.netbios(&hang.n), 0u);
    ASSERT_TRUE(pending.wait());
    EXPECT_EQ(pending.rc(), NRC_SCLOSED);
    EXPECT_EQ(__atomic_load_n(&pending.n.ncb_cmd_cplt, __ATOMIC_ACQUIRE), 0xEE) << "the post routine was called";
    EXPECT_EQ(statestate("server"), NBSS_HUNGUP);
    EXPECT_EQ(send(ls, "late"), (unsigned)NRC_SCLOSED);
}

// Catches no-wait commands taken past the grant, and cancels that do not
// end the command or claim one that has ended.
TEST_F(nbadapter, CommandLimitAndCancel)
{
    ASSERT_EQ(reset(2, 2, 4), 0u);
    int ls, lc;
    ASSERT_TRUE(session("s", "c", &ls, &lc));
    std::string buf(10, '\0');
    block r[3] = {block(NB_RECEIVE | NB_NOWAIT, adapter), block(NB_RECEIVE | NB_NOWAIT, adapter),
                  block(NB_RECEIVE | NB_NOWAIT, adapter)};
    for (block &b : r) {
        b.n.ncb_lsn = (uint8_t)ls;
        b.n.ncb_buffer = (unsigned char *)buf.data();
        b.n.ncb_length = 10;
    }
    EXPECT_EQ(lib.netbios(&r[0].n), 0u);
    EXPECT_EQ(lib.netbios(&r[1].n), 0u);
    EXPECT_EQ(lib.netbios(&r[2].n), (unsigned)NRC_TOOMANY);

    block cancel(NB_CANCEL, adapter);
    cancel.n.ncb_buffer = (unsigned char *)&r[0].n;
    EXPECT_EQ(lib.netbios(&cancel.n), 0u);
    EXPECT_EQ(r[0].rc(), NRC_CMDCAN);
    EXPECT_EQ(lib.netbios(&cancel.n), (unsigned)NRC_CANOCCR);
    EXPECT_EQ(lib.netbios(&r[2].n), 0u) << "a cancelled command no longer counts";
    EXPECT_EQ(r[1].rc(), NRC_PENDING);
    ASSERT_EQ(send(lc, "x"), 0u);
    ASSERT_EQ(send(lc, "y"), 0u);
    ASSERT_TRUE(r[1].wait());
    ASSERT_TRUE(r[2].wait());
    EXPECT_EQ(r[1].rc(), 0);
    EXPECT_EQ(r[2].rc(), 0);
}

// NETAPI: the adapters are listed with their maxima where a program reads
// them, opened by device name, and a no-wait command's completion posts the
// semaphore in its block; its names are reached from the other library.
TEST_F(nbadapter, NetapiListsOpensAndPosts)
{
    nblib &api = nblib::netapi();
    ASSERT_NE(api.submit, nullptr) << "NETAPI.DLL beside the program";
    unsigned char list[NBADAPTERS * NBENUMLEN];
    unsigned short got = 0, total = 0;
    ASSERT_EQ(api.enumerate(nullptr, 1, list, sizeof list, &got, &total), 0u);
    EXPECT_EQ(got, NBADAPTERS);
    const unsigned char *e = list + 3 * NBENUMLEN;
    EXPECT_STREQ((const char *)e, "NET4");
    EXPECT_EQ(e[36] | e[37] << 8, 64);
    EXPECT_EQ(e[38] | e[39] << 8, 255);
    EXPECT_EQ(e[40] | e[41] << 8, 64);

    unsigned short h = 0;
    EXPECT_NE(api.open("NET9", nullptr, 0, &h), 0u);
    ASSERT_EQ(api.open("NET3", nullptr, 0, &h), 0u);   // adapter 2, as the test's other library uses
    block name(NB_ADDNAME, 0, "viaapi");
    ASSERT_EQ(api.submit(h, 0, &name.n), 0u);
    hev done;
    ASSERT_EQ(event_create(&done, 0), SEM_OK);
    block l(NB_LISTEN | NB_NOWAIT, 0, "viaapi", "*");
    l.n.ncb_post.sem = done;
    ASSERT_EQ(api.submit(h, 0, &l.n), 0u);
    ASSERT_EQ(addname("viaacs"), 0u);
    block c(NB_CALL, adapter, "viaacs", "viaapi");
    EXPECT_EQ(lib.netbios(&c.n), 0u);
    EXPECT_EQ(event_wait(done, 5000), SEM_OK);
    EXPECT_EQ(l.rc(), 0);
    event_close(&done);
    EXPECT_EQ(api.close(h, 0), 0u);
}
