using OrrexEngine;

namespace OrrexProgressBench
{
    // A slider dragged across its 14 steps, one a frame, each step setting
    // counter1 of the scene's progress store and, with requests, asking for
    // a save, as the option sliders do. Counts the saves that follow.
    public class ProgressBenchScene : MonoBehaviour
    {
        public const int Steps = 14;

        static ProgressBenchScene s_Scene;
        ProgressStore m_Store;
        bool m_Requests;
        int m_Step = Steps;
        float m_LastSave;
        int m_Saves;

        public static bool Make()
        {
            GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
            GameObject director = GameObject.Find(GameNames.Objects.IntroDirector);
            if (store == null || director == null)
                return false;
            director.GetComponent<IntroDirector>().saveEnabled = true;
            s_Scene = new GameObject("ProgressBenchScene").AddComponent<ProgressBenchScene>();
            s_Scene.m_Store = store.GetComponent<ProgressStore>();
            s_Scene.m_LastSave = s_Scene.m_Store.lastSaveTime;
            return true;
        }

        public static void Drag(bool requests)
        {
            s_Scene.m_Requests = requests;
            s_Scene.m_Step = 0;
        }

        public static int Saves()
        {
            return s_Scene.m_Saves;
        }

        void Update()
        {
            if (m_Store.lastSaveTime != m_LastSave)
            {
                m_LastSave = m_Store.lastSaveTime;
                ++m_Saves;
            }
            if (m_Step >= Steps)
                return;
            ++m_Step;
            m_Store.counter1 = m_Step;
            if (m_Requests)
                m_Store.RequestSave();
        }
    }
}
