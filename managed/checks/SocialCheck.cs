using OrrexEngine;
using OrrexEngine.SocialPlatforms;

// Game Center through Social, each step in the previous one's callback:
// authenticate, report 45 to "hi", load that board, report 60 for "first",
// load the achievements. Logs "SocialCheck: ..." per step.
public class SocialCheck : MonoBehaviour
{
    void Start()
    {
        Social.localUser.Authenticate(Authenticated);
    }

    void Authenticated(bool success)
    {
        ILocalUser user = Social.localUser;
        if (!success)
        {
            Debug.Log("SocialCheck: authenticated False");
            return;
        }
        Debug.Log("SocialCheck: authenticated " + success + " " + user.userName + " " + user.id);
        Social.ReportScore(45, "hi", ScoreReported);
    }

    void ScoreReported(bool success)
    {
        Debug.Log("SocialCheck: score " + success);
        ILeaderboard board = Social.CreateLeaderboard();
        board.id = "hi";
        board.LoadScores(loaded => BoardLoaded(board, loaded));
    }

    void BoardLoaded(ILeaderboard board, bool success)
    {
        IScore[] scores = board.scores;
        string best = scores.Length > 0 ? scores[0].value + " by " + scores[0].userID : "none";
        Debug.Log("SocialCheck: board " + success + " '" + board.title + "' " + scores.Length + " scores, best " + best +
                  ", local rank " + board.localUserScore.rank);
        Social.ReportProgress("first", 60, ProgressReported);
    }

    void ProgressReported(bool success)
    {
        Debug.Log("SocialCheck: progress " + success);
        Social.LoadAchievements(AchievementsLoaded);
    }

    void AchievementsLoaded(IAchievement[] achievements)
    {
        string first = achievements.Length > 0 ? achievements[0].id + " " + achievements[0].percentCompleted : "none";
        Debug.Log("SocialCheck: achievements " + achievements.Length + ", " + first);
    }
}
