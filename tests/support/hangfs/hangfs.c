// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

/* A file system that stops answering, as a dead network share does: mounted at the
 * directory given, it answers for its root (its attributes, statfs) but never answers a
 * lookup or an opendir, so every path below the root blocks whoever looks at it. With
 * --hold-root it does not answer for its root either, so a look at the mount point itself
 * (a stat, a statfs) blocks too, as on a share whose server is gone. SIGUSR1 makes it
 * answer from then on, the blocked requests included: every name is then an empty
 * directory of its own. It ends, unmounting, on SIGTERM or SIGINT. Used by the checks
 * only. */
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

/* Each answered lookup is a directory with a number of its own: one number for all
 * would make a path of two names a loop of directories. */
static fuse_ino_t next_ino = 2;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int released = 0;
static int hold_root = 0;
/* Requests held unanswered: lookups and opendirs, and with --hold-root the root's
 * attributes and statfs. */
enum request { LOOKUP, OPENDIR, GETATTR, STATFS };
struct held {
    fuse_req_t req;
    enum request kind;
    fuse_ino_t ino;
    struct held* next;
};
static struct held* holding = NULL;
static struct fuse_session* session = NULL;

static void directory_attributes(struct stat* st, fuse_ino_t ino)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
}

static void answer(fuse_req_t req, enum request kind, fuse_ino_t ino)
{
    if (kind == OPENDIR) {
        struct fuse_file_info fi;
        memset(&fi, 0, sizeof fi);
        fuse_reply_open(req, &fi);
        return;
    }
    if (kind == GETATTR) {
        struct stat st;
        directory_attributes(&st, ino);
        fuse_reply_attr(req, &st, 0);
        return;
    }
    if (kind == STATFS) {
        struct statvfs sv;
        memset(&sv, 0, sizeof sv);
        sv.f_bsize = 512;
        sv.f_namemax = 255;
        fuse_reply_statfs(req, &sv);
        return;
    }
    struct fuse_entry_param entry;
    memset(&entry, 0, sizeof entry);
    pthread_mutex_lock(&lock);
    entry.ino = next_ino++;
    pthread_mutex_unlock(&lock);
    directory_attributes(&entry.attr, entry.ino);
    fuse_reply_entry(req, &entry);
}

static void hold_or_answer(fuse_req_t req, enum request kind, fuse_ino_t ino)
{
    pthread_mutex_lock(&lock);
    if (!released) {
        struct held* h = malloc(sizeof *h);
        if (h) {
            h->req = req;
            h->kind = kind;
            h->ino = ino;
            h->next = holding;
            holding = h;
            pthread_mutex_unlock(&lock);
            return;
        }
    }
    pthread_mutex_unlock(&lock);
    answer(req, kind, ino);
}

static void hangfs_lookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    (void)parent;
    (void)name;
    hold_or_answer(req, LOOKUP, 0);
}

static void hangfs_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)fi;
    if (hold_root && ino == FUSE_ROOT_ID) {
        hold_or_answer(req, GETATTR, ino);
        return;
    }
    answer(req, GETATTR, ino);
}

static void hangfs_statfs(fuse_req_t req, fuse_ino_t ino)
{
    if (hold_root) {
        hold_or_answer(req, STATFS, ino);
        return;
    }
    answer(req, STATFS, ino);
}

static void hangfs_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)fi;
    hold_or_answer(req, OPENDIR, ino);
}

static void hangfs_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info* fi)
{
    (void)ino;
    (void)size;
    (void)off;
    (void)fi;
    fuse_reply_buf(req, NULL, 0);
}

static const struct fuse_lowlevel_ops operations = {
    .lookup = hangfs_lookup,
    .getattr = hangfs_getattr,
    .opendir = hangfs_opendir,
    .readdir = hangfs_readdir,
    .statfs = hangfs_statfs,
};

static int release_pipe[2];

static void release_requested(int signal_number)
{
    (void)signal_number;
    const char byte = 'r';
    (void)!write(release_pipe[1], &byte, 1);
}

/* Waits for SIGUSR1, then answers everything from then on. */
static void* releaser(void* unused)
{
    (void)unused;
    char byte;
    while (read(release_pipe[0], &byte, 1) < 0 && errno == EINTR) { }
    pthread_mutex_lock(&lock);
    released = 1;
    struct held* h = holding;
    holding = NULL;
    pthread_mutex_unlock(&lock);
    while (h) {
        struct held* next = h->next;
        answer(h->req, h->kind, h->ino);
        free(h);
        h = next;
    }
    fprintf(stderr, "hangfs: released\n");
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[2], "--hold-root") == 0)
        hold_root = 1;
    else if (argc != 2) {
        fprintf(stderr, "usage: hangfs MOUNTPOINT [--hold-root]\n");
        return 2;
    }
    char* fuse_argv[] = { argv[0], "-o", "fsname=hangfs,subtype=hangfs", NULL };
    struct fuse_args args = FUSE_ARGS_INIT(3, fuse_argv);
    session = fuse_session_new(&args, &operations, sizeof operations, NULL);
    if (!session)
        return 1;
    if (fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, argv[1]) != 0) {
        fuse_session_destroy(session);
        return 1;
    }
    if (pipe(release_pipe) != 0)
        return 1;
    signal(SIGUSR1, release_requested);
    /* The releaser takes no signal: SIGTERM must reach the thread that reads requests,
     * whose read it interrupts, or the loop would wait for one more request forever. */
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_t thread;
    pthread_create(&thread, NULL, releaser, NULL);
    pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &before, NULL);
    fprintf(stderr, "hangfs: mounted\n");
    const int result = fuse_session_loop(session);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    return result < 0 ? 1 : 0;
}
