using System;
using OrrexEngine;
using OrrexTesting;

namespace GamePagesTests
{
    public class MailPageTests
    {
        [Test]
        public static void WithAMailAccountTheMailButtonOpensTheComposer()
        {
            Title.Ready();
            InfoListPage page = Title.Find<InfoListPage>(GameNames.Objects.InfoListPage);
            string[] log = NativeFixtures.CaptureLog(() => page.SendMail());
            string line = "mail composer: " + GameNames.Urls.MailTo + " | " + GameNames.Urls.MailSubject;
            Assert.AreEqual(1, Array.FindAll(log, entry => entry.EndsWith(line)).Length, string.Join("\n", log));
        }
    }
}
